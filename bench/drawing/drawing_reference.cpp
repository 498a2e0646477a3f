/*
 * Computes, in a host array of three bit planes, the bytes expected for grey pixels, lines, boxes,
 * strips and text. Each routine finds its byte through offset_of, takes the top bit as the
 * leftmost pixel and leaves the bits outside its shape as they were. Lines and boxes share
 * ref_run; strips and text share put_window. Nothing is clipped, so callers must pass shapes that
 * fit the picture.
 */
#include "drawing_reference.h"

#include <cstring>

#include "devlib/font.h"

namespace drawing_bench {
namespace {

constexpr int PLANE = 0x800;

// Bytes run backwards: (0, 0) is at 1023 and (127, 63) at 0, so a step of eight pixels right is
// one offset lower. (10, 2) gives 1023 - 32 - 1 = 990.
int offset_of(int x, int y) {
    return 1023 - 16 * y - x / 8;
}

// A strip row already shifted into its window: up to three bytes from `off` down.
void put_window(HostPlanes& p, int off, int bytes, uint32_t covered, uint32_t b0, uint32_t b1,
                uint32_t b2) {
    // b0 to b2 are not masked here, so they must have no bits outside covered.
    for (int j = 0; j < bytes; ++j) {
        int bit = 8 * (bytes - 1 - j);
        uint8_t m = uint8_t(covered >> bit);
        int o = off - j;
        p[o] = uint8_t((p[o] & ~m) | uint8_t(b0 >> bit));
        p[o + PLANE] = uint8_t((p[o + PLANE] & ~m) | uint8_t(b1 >> bit));
        p[o + 2 * PLANE] = uint8_t((p[o + 2 * PLANE] & ~m) | uint8_t(b2 >> bit));
    }
}

}  // namespace

void ref_pixel_mid_grey(HostPlanes& p, int x, int y) {
    int off = offset_of(x, y);
    uint8_t m = uint8_t(0x80 >> (x & 7));
    if (((x ^ y) & 1) != 0) {  // odd: 1, 0, 1
        p[off] |= m;
        p[off + PLANE] &= uint8_t(~m);
        p[off + 2 * PLANE] |= m;
    } else {  // even: 0, 1, 0
        p[off] &= uint8_t(~m);
        p[off + PLANE] |= m;
        p[off + 2 * PLANE] &= uint8_t(~m);
    }
}

// A row run between any two columns: phase-A end bytes, whole bytes between them in
// the middle patterns, the same steps the device takes but on a host array.
void ref_run(HostPlanes& p, int x1, int x2, int y, const uint8_t ends[3], const uint8_t middle[3]) {
    // x1 must not exceed x2, or the memset length can wrap to a huge size. Columns 10 to 29 give
    // masks 0x3F and 0xFC with one whole byte between them; columns 2 to 5 share a byte, and both
    // masks become 0x3C.
    int left = offset_of(x1, y), right = offset_of(x2, y);
    uint8_t run_left = uint8_t(0xFF >> (x1 & 7)), run_right = uint8_t(~(0xFF >> ((x2 & 7) + 1)));
    if (left == right) run_left = run_right = uint8_t(run_left & run_right);
    for (int k = 0; k < 3; ++k) {
        uint8_t* plane = p.data() + k * PLANE;
        plane[left] = uint8_t((plane[left] & ~run_left) | (ends[k] & run_left));
        if (left == right) continue;
        plane[right] = uint8_t((plane[right] & ~run_right) | (ends[k] & run_right));
        std::memset(plane + right + 1, middle[k], size_t(left - right - 1));
    }
}

void ref_hline_light_grey(HostPlanes& p, int x1, int x2, int y) {
    // odd marks the pixels whose x + y is odd. Plane 1 stays clear, so each pixel of the line is
    // set in exactly one plane.
    uint8_t odd = (y & 1) ? 0xAA : 0x55, even = uint8_t(~odd);
    const uint8_t ends[3] = {odd, 0, even}, middle[3] = {even, 0, odd};
    ref_run(p, x1, x2, y, ends, middle);
}

void ref_box_dark_grey(HostPlanes& p, int x1, int y1, int x2, int y2) {
    for (int y = y1; y <= y2; ++y) {
        uint8_t odd = (y & 1) ? 0xAA : 0x55, even = uint8_t(~odd);
        const uint8_t ends[3] = {odd, 0xFF, even}, middle[3] = {even, 0xFF, odd};
        ref_run(p, x1, x2, y, ends, middle);
    }
}

void ref_blit_wide(HostPlanes& p, int x, int y, std::span<const uint8_t> bm) {
    int h = bm[2];
    const uint8_t* row = bm.data() + 4;
    int s = x & 7;
    for (int r = 0; r < h; ++r, row += 6) {
        // The second byte of each pair holds the left eight pixels. Where only k is set, all three
        // planes are cleared; where none is set, the background stays.
        uint32_t k = row[0] | row[1] << 8, a = row[2] | row[3] << 8, b = row[4] | row[5] << 8;
        uint32_t cov = ((a | b | k) << 8) >> s;
        put_window(p, offset_of(x, y + r), 3, cov, (((a | b) & ~k & 0xFFFF) << 8) >> s,
                   (a << 8) >> s, (b << 8) >> s);
    }
}

void ref_text(HostPlanes& p, int x, int y, std::string_view text) {
    for (char ch : text) {
        uint8_t c = uint8_t(ch);
        if (c >= 39 && c <= 90) {
            // Glyphs are 20 bytes apart with their rows from byte 4, so 'A' (65) starts at 20 * 26
            // + 4 = 524. In these rows k comes last, not first as in ref_blit_wide.
            const uint8_t* row = devlib::FONT_TABLE.data() + 20 * (c - 39) + 4;
            int s = x & 7;
            for (int r = 0; r < 5; ++r, row += 3) {
                uint32_t a = row[0], b = row[1], k = row[2];
                uint32_t cov = ((a | b | k) << 8) >> s;
                if (cov == 0) continue;
                put_window(p, offset_of(x, y + r), 2, cov, (((a | b) & ~k & 0xFF) << 8) >> s,
                           (a << 8) >> s, (b << 8) >> s);
            }
        }
        x += 5;
    }
}

}  // namespace drawing_bench
