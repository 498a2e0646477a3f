#pragma once
// Animated GIF bytes of LCD pictures: each frame shown for its delay in hundredths of a
// second, every pixel scale x scale, looping. A file is its head, its frames in order
// and the trailer; frames are independent of each other, so they can be made apart.

#include <cstdint>
#include <vector>

#include "platform/lcd/lcd.h"

namespace app {

// The file's opening: version, screen, the palette of 256 greys and the loop.
std::vector<uint8_t> gif_head(int scale);
// One frame: its delay, where it lies and its compressed pixels. The pixels of a picture
// are the same bytes whatever its delay, after a head of GIF_FRAME_HEAD_BYTES.
constexpr size_t GIF_FRAME_HEAD_BYTES = 18;
void append_gif_frame_head(int delay_cs, int scale, std::vector<uint8_t>& out);
void append_gif_frame(const platform::LcdImage& picture, int delay_cs, int scale,
                      std::vector<uint8_t>& out);
constexpr uint8_t GIF_TRAILER = 0x3B;

// A whole file of these frames (delays[i] for frames[i]).
std::vector<uint8_t> encode_gif(const std::vector<platform::LcdImage>& frames,
                                const std::vector<int>& delays, int scale);

}  // namespace app
