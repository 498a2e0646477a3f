// PNG pictures through libpng's simplified interface, encoded in memory and written by
// the host's one writer.

#include <png.h>

#include <algorithm>

#include "platform/lcd/image_file.h"

namespace platform {

std::vector<uint8_t> encode_png(const LcdImage& image, int scale) {
    const std::vector<uint8_t> pixels = file_pixels(image, scale);
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = png_uint_32(LCD_WIDTH * scale);
    png.height = png_uint_32(LCD_HEIGHT * scale);
    png.format = PNG_FORMAT_GRAY;
    // The first call measures, the second encodes.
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

bool write_png(const std::filesystem::path& file, const LcdImage& image, int scale,
               std::string& fault) {
    return check_image_scale(scale, fault) &&
           write_picture_file(file, encode_png(image, scale), fault);
}

}  // namespace platform
