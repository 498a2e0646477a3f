/*
 * Turns an LCD picture into a binary PGM file, inverting and enlarging its pixels in memory before
 * streaming them out. file_pixels does not check the scale itself, so check_image_scale has to run
 * first, as write_pgm does.
 */
#include "platform/lcd/image_file.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <vector>

namespace platform {

// The picture as file pixels, row-major from the top left: 0 black .. 255 white.
std::vector<uint8_t> file_pixels(const LcdImage& image, int scale) {
    const size_t width = size_t(LCD_WIDTH * scale);
    std::vector<uint8_t> out(width * size_t(LCD_HEIGHT * scale));
    // Dividing by the scale repeats source pixels: at scale 2, file columns 0 and 1 both read LCD
    // column 0.
    for (size_t y = 0; y < size_t(LCD_HEIGHT * scale); ++y)
        for (size_t x = 0; x < width; ++x)
            out[y * width + x] =
                uint8_t(255 - image[(y / size_t(scale)) * LCD_WIDTH + x / size_t(scale)]);
    return out;
}

bool check_image_scale(int scale, std::string& fault) {
    if (scale >= 1 && scale <= IMAGE_SCALE_MAX) return true;
    fault =
        "image scale " + std::to_string(scale) + " is not in 1.." + std::to_string(IMAGE_SCALE_MAX);
    return false;
}

bool write_pgm(const std::filesystem::path& file, const LcdImage& image, int scale,
               std::string& fault) {
    if (!check_image_scale(scale, fault)) return false;
    const std::vector<uint8_t> pixels = file_pixels(image, scale);
    std::ofstream out(file, std::ios::binary);
    if (out) {
        out << "P5\n" << LCD_WIDTH * scale << ' ' << LCD_HEIGHT * scale << "\n255\n";
        out.write(reinterpret_cast<const char*>(pixels.data()), std::streamsize(pixels.size()));
        // Closing flushes what is still buffered, so a late write failure also reaches the test
        // below, as a failed open does.
        out.close();
    }
    if (!out) {
        fault = file.string() + ": " + std::strerror(errno ? errno : EIO);
        return false;
    }
    return true;
}

}  // namespace platform
