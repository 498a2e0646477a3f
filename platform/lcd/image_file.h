#pragma once
// Writes an LCD picture to a file: PNG (8-bit grey) or binary PGM, each pixel scaled up
// to a square of `scale` pixels. Files show the LCD as it looks: dark pixels dark.

#include <filesystem>
#include <string>
#include <vector>

#include "platform/lcd/lcd.h"

namespace platform {

constexpr int IMAGE_SCALE_MAX = 16;

// The file's bytes; the scale must be in 1..IMAGE_SCALE_MAX. An empty result means the
// encoder failed.
std::vector<uint8_t> encode_png(const LcdImage& image, int scale);
std::vector<uint8_t> encode_pgm(const LcdImage& image, int scale);

// Written with the host's one writer. Both return false and say why in `fault` when the file cannot
// be written; a scale outside 1..IMAGE_SCALE_MAX is refused the same way.
bool write_png(const std::filesystem::path& file, const LcdImage& image, int scale,
               std::string& fault);
bool write_pgm(const std::filesystem::path& file, const LcdImage& image, int scale,
               std::string& fault);

}  // namespace platform
