// PBM and PGM, plain (P1, P2) and raw (P4, P5). In PBM a 1 bit is black.

#include <cctype>
#include <string>

#include "app/image/grey_picture.h"

namespace app {

namespace {

// A cursor over the file's bytes, which it holds by reference, so they must outlive it.
struct Reader {
    const std::vector<uint8_t>& bytes;
    size_t at = 0;

    bool end() const { return at >= bytes.size(); }
    // Blanks and "#" comments between header fields.
    void skip_blanks() {
        while (!end()) {
            // The newline that ends a comment is left for the next round, which skips it as a
            // blank.
            if (bytes[at] == '#') {
                while (!end() && bytes[at] != '\n') ++at;
            } else if (std::isspace(bytes[at])) {
                ++at;
            } else {
                return;
            }
        }
    }
    // A decimal number of at most max; -1 when there is none.
    long number(long max) {
        skip_blanks();
        if (end() || !std::isdigit(bytes[at])) return -1;
        long value = 0;
        while (!end() && std::isdigit(bytes[at])) {
            value = value * 10 + (bytes[at++] - '0');
            // Checked after each digit, so a long run of digits is refused before value can
            // overflow.
            if (value > max) return -1;
        }
        return value;
    }
};

Fault bad(const std::string& why) {
    return Fault{EXIT_FAILURE_STATUS, why};
}

}  // namespace

Expected<GreyPicture> decode_netpbm(const std::vector<uint8_t>& bytes) {
    if (bytes.size() < 2 || bytes[0] != 'P' ||
        (bytes[1] != '1' && bytes[1] != '2' && bytes[1] != '4' && bytes[1] != '5'))
        return bad("not a PBM or PGM file");
    const char kind = char(bytes[1]);
    const bool bitmap = kind == '1' || kind == '4';
    const bool raw = kind == '4' || kind == '5';
    Reader r{bytes, 2};
    GreyPicture picture;
    picture.width = int(r.number(MAX_PICTURE_SIDE));
    picture.height = int(r.number(MAX_PICTURE_SIDE));
    // Zero, a missing number and a side above MAX_PICTURE_SIDE (-1 from number) all end here, so
    // count below is at most 4096 * 4096.
    if (picture.width <= 0 || picture.height <= 0) return bad("bad picture size in the header");
    // PBM headers carry no maximum; 1 lets scaled map the two values to 0 and 255.
    const long max_value = bitmap ? 1 : r.number(65535);
    if (max_value <= 0) return bad("bad maximum grey value in the header");
    const size_t count = size_t(picture.width) * size_t(picture.height);
    picture.luminance.assign(count, 0);
    // Stretches 0..max_value onto 0..255, rounding down: with a maximum of 15, a 7 becomes 7 * 255
    // / 15 = 119. v must not exceed max_value, or the result would not fit a byte.
    const auto scaled = [&](long v) { return uint8_t(v * 255 / max_value); };
    if (raw) {
        // Exactly one blank after the header, then the pixels.
        if (r.end() || !std::isspace(bytes[r.at])) return bad("no pixel data after the header");
        // skip_blanks would not do here: raw pixel bytes may equal a blank or "#".
        ++r.at;
    }
    if (kind == '4') {
        // Each row is padded to whole bytes: a width of 10 takes 2.
        const size_t row_bytes = (size_t(picture.width) + 7) / 8;
        if (bytes.size() - r.at < row_bytes * size_t(picture.height))
            return bad("the file ends inside the pixels");
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x) {
                const uint8_t b = bytes[r.at + size_t(y) * row_bytes + size_t(x) / 8];
                // The leftmost pixel is the highest bit: x = 10 is in byte 1 under the mask 0x80
                // >> 2 = 0x20.
                const bool black = b & (0x80 >> (x & 7));
                picture.luminance[size_t(y) * size_t(picture.width) + size_t(x)] = black ? 0 : 255;
            }
    } else if (kind == '5') {
        // Above 255 a sample takes two bytes, the high one first: 1 then 2 is 258.
        const size_t sample = max_value > 255 ? 2 : 1;
        if (bytes.size() - r.at < count * sample) return bad("the file ends inside the pixels");
        for (size_t i = 0; i < count; ++i) {
            const size_t p = r.at + i * sample;
            const long v = sample == 2 ? (long(bytes[p]) << 8) | bytes[p + 1] : bytes[p];
            if (v > max_value) return bad("a pixel is above the maximum grey value");
            picture.luminance[i] = scaled(v);
        }
    } else {
        for (size_t i = 0; i < count; ++i) {
            long v;
            if (bitmap) {
                // Plain PBM digits need no blanks between them.
                r.skip_blanks();
                if (r.end() || (bytes[r.at] != '0' && bytes[r.at] != '1'))
                    return bad("the file ends inside the pixels");
                v = bytes[r.at++] == '1' ? 0 : 1;  // 1 is black
            } else {
                // number also refuses a value above max_value, so scaled gets none out of range.
                v = r.number(max_value);
                if (v < 0) return bad("bad or missing pixel value");
            }
            picture.luminance[i] = scaled(v);
        }
    }
    return picture;
}

}  // namespace app
