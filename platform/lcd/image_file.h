#pragma once
// Writes an LCD picture to a file: PNG (8-bit grey) or binary PGM, each pixel scaled up
// to a square of `scale` pixels. Files show the LCD as it looks: dark pixels dark.

#include <filesystem>
#include <string>
#include <vector>

#include "platform/lcd/lcd.h"

namespace platform {

constexpr int IMAGE_SCALE_MAX = 16;

// The file's bytes; the scale must be in 1..IMAGE_SCALE_MAX. Empty when the encoder
// failed (or, for PNG, in a build without it).
std::vector<uint8_t> encode_png(const LcdImage& image, int scale);
std::vector<uint8_t> encode_pgm(const LcdImage& image, int scale);

// Written with the host's one writer. Both return false and say why in `fault` when
// the file cannot be written; a scale outside 1..IMAGE_SCALE_MAX is refused the same way.
bool write_png(const std::filesystem::path& file, const LcdImage& image, int scale,
               std::string& fault);
bool write_pgm(const std::filesystem::path& file, const LcdImage& image, int scale,
               std::string& fault);

// What both write: the pixels of the file, row-major, 0 black .. 255 white; and the
// check of the scale.
std::vector<uint8_t> file_pixels(const LcdImage& image, int scale);
bool check_image_scale(int scale, std::string& fault);
// Any picture file's bytes through the host's one writer; false, with the file's name
// and why in `fault`, when they are not there.
bool write_picture_file(const std::filesystem::path& file, const std::vector<uint8_t>& bytes,
                        std::string& fault);

}  // namespace platform
