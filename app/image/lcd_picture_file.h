#pragma once
// LCD pictures as files: each pixel scaled up to a square of `scale` pixels, dark pixels
// dark, as the LCD looks. PGM is written here; PNG (write_lcd_png, grey_picture.h) is
// encoded in png_codec.cpp from the same pixels with the same checks.

#include <filesystem>
#include <string>
#include <vector>

#include "platform/lcd/lcd.h"

namespace app {

constexpr int IMAGE_SCALE_MAX = 16;

// The file's bytes; the scale must be in 1..IMAGE_SCALE_MAX.
std::vector<uint8_t> encode_pgm(const platform::LcdImage& image, int scale);

// Written with the host's one writer. False, with why in `fault`, when the file cannot
// be written; a scale outside 1..IMAGE_SCALE_MAX is refused the same way.
bool write_pgm(const std::filesystem::path& file, const platform::LcdImage& image, int scale,
               std::string& fault);

// What picture files hold: the pixels of the file, row-major, 0 black .. 255 white; and the
// check of the scale.
std::vector<uint8_t> file_pixels(const platform::LcdImage& image, int scale);
bool check_image_scale(int scale, std::string& fault);
// Any picture file's bytes through the host's one writer, as output a run makes again
// (renamed into place, not flushed to the disk); false, with the file's name and why in
// `fault`, when they are not there.
bool write_picture_file(const std::filesystem::path& file, const std::vector<uint8_t>& bytes,
                        std::string& fault);

}  // namespace app
