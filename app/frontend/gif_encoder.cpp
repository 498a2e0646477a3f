#include "app/frontend/gif_encoder.h"

#include "app/frontend/gif_lzw.h"

namespace app {

namespace {

// Block introducers and labels of the format.
constexpr uint8_t EXTENSION_INTRODUCER = 0x21;
constexpr uint8_t APPLICATION_LABEL = 0xFF;
constexpr uint8_t GRAPHIC_CONTROL_LABEL = 0xF9;
constexpr uint8_t IMAGE_SEPARATOR = 0x2C;
// A global palette of 2^8 entries, 8 bits of colour resolution, unsorted.
constexpr uint8_t SCREEN_FLAGS = 0x80 | (8 - 1) << 4 | (8 - 1);
// Each frame is left in place for the next to draw over; no transparent colour.
constexpr uint8_t DISPOSAL_LEAVE_IN_PLACE = 1;

void put_u16(std::vector<uint8_t>& out, int value) {
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

}  // namespace

// The picture's bytes are its ink, 0 white .. 255 black: a palette of 256 greys, entry i
// the shade of ink i, takes them as they are.
std::vector<uint8_t> gif_head(int scale) {
    std::vector<uint8_t> out = {'G', 'I', 'F', '8', '9', 'a'};  // 89a: frame delays and the loop
    put_u16(out, platform::LCD_WIDTH * scale);
    put_u16(out, platform::LCD_HEIGHT * scale);
    out.insert(out.end(), {SCREEN_FLAGS, 0, 0});  // background entry, no aspect ratio
    for (int i = 0; i < 256; ++i) out.insert(out.end(), 3, uint8_t(255 - i));
    // Shown in a loop, as animations are shared: the loop block, repeated forever.
    static const uint8_t LOOP[] = {EXTENSION_INTRODUCER,
                                   APPLICATION_LABEL,
                                   11,
                                   'N',
                                   'E',
                                   'T',
                                   'S',
                                   'C',
                                   'A',
                                   'P',
                                   'E',
                                   '2',
                                   '.',
                                   '0',
                                   3,
                                   1,
                                   0,
                                   0,
                                   0};
    out.insert(out.end(), std::begin(LOOP), std::end(LOOP));
    return out;
}

void append_gif_frame_head(int delay_cs, int scale, std::vector<uint8_t>& out) {
    out.insert(out.end(), {EXTENSION_INTRODUCER, GRAPHIC_CONTROL_LABEL, 4,
                           uint8_t(DISPOSAL_LEAVE_IN_PLACE << 2)});
    put_u16(out, delay_cs);
    out.insert(out.end(), {0xFF, 0});  // transparent entry (unused), end of the block
    out.push_back(IMAGE_SEPARATOR);
    put_u16(out, 0);
    put_u16(out, 0);
    put_u16(out, platform::LCD_WIDTH * scale);
    put_u16(out, platform::LCD_HEIGHT * scale);
    out.push_back(0);  // no palette of its own, not interlaced
}

void append_gif_frame(const platform::LcdImage& picture, int delay_cs, int scale,
                      std::vector<uint8_t>& out) {
    append_gif_frame_head(delay_cs, scale, out);
    append_gif_lzw_image(picture, scale, out);
}

std::vector<uint8_t> encode_gif(const std::vector<platform::LcdImage>& frames,
                                const std::vector<int>& delays, int scale) {
    std::vector<uint8_t> out = gif_head(scale);
    for (size_t f = 0; f < frames.size(); ++f) append_gif_frame(frames[f], delays[f], scale, out);
    out.push_back(GIF_TRAILER);
    return out;
}

}  // namespace app
