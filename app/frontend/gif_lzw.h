#pragma once
// The compressed pixels of one GIF image: an LCD picture, every pixel scale x scale,
// as 8-bit LZW codes packed in sub-blocks of at most 255 bytes, ended by an empty one.

#include <cstdint>
#include <vector>

#include "platform/lcd/lcd.h"

namespace app {

// Appends the image data (the minimum code size byte, the sub-blocks, the terminator).
void append_gif_lzw_image(const platform::LcdImage& picture, int scale, std::vector<uint8_t>& out);

}  // namespace app
