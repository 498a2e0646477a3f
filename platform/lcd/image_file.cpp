#include "platform/lcd/image_file.h"

#include <png.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <vector>

namespace platform {

namespace {

// The picture as file pixels, row-major from the top left: 0 black .. 255 white.
std::vector<uint8_t> grey_pixels(const LcdImage& image, int scale) {
    const size_t width = size_t(LCD_WIDTH * scale);
    std::vector<uint8_t> out(width * size_t(LCD_HEIGHT * scale));
    for (size_t y = 0; y < size_t(LCD_HEIGHT * scale); ++y)
        for (size_t x = 0; x < width; ++x)
            out[y * width + x] =
                uint8_t(255 - image[(y / size_t(scale)) * LCD_WIDTH + x / size_t(scale)]);
    return out;
}

bool scale_ok(int scale, std::string& fault) {
    if (scale >= 1 && scale <= IMAGE_SCALE_MAX) return true;
    fault =
        "image scale " + std::to_string(scale) + " is not in 1.." + std::to_string(IMAGE_SCALE_MAX);
    return false;
}

}  // namespace

bool write_png(const std::filesystem::path& file, const LcdImage& image, int scale,
               std::string& fault) {
    if (!scale_ok(scale, fault)) return false;
    const std::vector<uint8_t> pixels = grey_pixels(image, scale);
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = png_uint_32(LCD_WIDTH * scale);
    png.height = png_uint_32(LCD_HEIGHT * scale);
    png.format = PNG_FORMAT_GRAY;
    errno = 0;
    const bool ok = png_image_write_to_file(&png, file.c_str(), 0, pixels.data(), 0, nullptr);
    if (!ok) {
        fault = file.string() + ": " +
                (errno != 0 ? std::string(std::strerror(errno)) : std::string(png.message));
    }
    png_image_free(&png);
    return ok;
}

bool write_pgm(const std::filesystem::path& file, const LcdImage& image, int scale,
               std::string& fault) {
    if (!scale_ok(scale, fault)) return false;
    const std::vector<uint8_t> pixels = grey_pixels(image, scale);
    std::ofstream out(file, std::ios::binary);
    if (out) {
        out << "P5\n" << LCD_WIDTH * scale << ' ' << LCD_HEIGHT * scale << "\n255\n";
        out.write(reinterpret_cast<const char*>(pixels.data()), std::streamsize(pixels.size()));
        out.close();
    }
    if (!out) {
        fault = file.string() + ": " + std::strerror(errno ? errno : EIO);
        return false;
    }
    return true;
}

}  // namespace platform
