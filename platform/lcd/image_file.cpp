#include "platform/lcd/image_file.h"

#include <png.h>

#include <algorithm>
#include <vector>

#include "platform/host/host_file.h"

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

std::vector<uint8_t> encode_png(const LcdImage& image, int scale) {
    const std::vector<uint8_t> pixels = grey_pixels(image, scale);
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = png_uint_32(LCD_WIDTH * scale);
    png.height = png_uint_32(LCD_HEIGHT * scale);
    png.format = PNG_FORMAT_GRAY;
    // The first call measures, the second encodes; both work in memory only.
    png_alloc_size_t size = 0;
    std::vector<uint8_t> out;
    if (png_image_write_to_memory(&png, nullptr, &size, 0, pixels.data(), 0, nullptr)) {
        out.resize(size);
        if (!png_image_write_to_memory(&png, out.data(), &size, 0, pixels.data(), 0, nullptr))
            out.clear();
        out.resize(std::min<size_t>(out.size(), size));
    }
    png_image_free(&png);
    return out;
}

std::vector<uint8_t> encode_pgm(const LcdImage& image, int scale) {
    const std::string header = "P5\n" + std::to_string(LCD_WIDTH * scale) + " " +
                               std::to_string(LCD_HEIGHT * scale) + "\n255\n";
    std::vector<uint8_t> out(header.begin(), header.end());
    const std::vector<uint8_t> pixels = grey_pixels(image, scale);
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

namespace {
bool write_picture(const std::filesystem::path& file, const std::vector<uint8_t>& bytes,
                   std::string& fault) {
    if (bytes.empty()) {
        fault = file.string() + ": the picture could not be encoded";
        return false;
    }
    const std::string why = host_write_file(file.string(), bytes);
    if (why.empty()) return true;
    fault = file.string() + ": cannot be written: " + why;
    return false;
}
}  // namespace

bool write_png(const std::filesystem::path& file, const LcdImage& image, int scale,
               std::string& fault) {
    return scale_ok(scale, fault) && write_picture(file, encode_png(image, scale), fault);
}

bool write_pgm(const std::filesystem::path& file, const LcdImage& image, int scale,
               std::string& fault) {
    return scale_ok(scale, fault) && write_picture(file, encode_pgm(image, scale), fault);
}

}  // namespace platform
