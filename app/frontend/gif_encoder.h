#pragma once
// Animated GIF bytes of LCD pictures (giflib): each frame shown for its delay in
// hundredths of a second, every pixel scale x scale, looping.

#include <cstdint>
#include <vector>

#include "app/cli/fault.h"
#include "platform/lcd/lcd.h"

namespace app {

Expected<std::vector<uint8_t>> encode_gif(const std::vector<platform::LcdImage>& frames,
                                          const std::vector<int>& delays, int scale);

}  // namespace app
