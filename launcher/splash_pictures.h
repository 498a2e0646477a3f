#pragma once
// The launcher's two splash pictures, made at build time from launcher/art/*.png by
// art/picture_tool: three-plane grey pictures of 3072 bytes, as scr_load takes them.

#include <array>
#include <cstddef>
#include <cstdint>

#include "devlib/screen_map.h"

namespace launcher {

constexpr size_t SPLASH_PICTURE_COUNT = 2;
extern const std::array<std::array<uint8_t, devlib::GREY_PICTURE_BYTES>, SPLASH_PICTURE_COUNT>
    SPLASH_PICTURES;

}  // namespace launcher
