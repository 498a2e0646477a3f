// PNG pictures through libpng's simplified interface.

#include <png.h>

#include <cerrno>
#include <cstring>

#include "platform/lcd/image_file.h"

namespace platform {

bool write_png(const std::filesystem::path& file, const LcdImage& image, int scale,
               std::string& fault) {
    if (!check_image_scale(scale, fault)) return false;
    const std::vector<uint8_t> pixels = file_pixels(image, scale);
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

}  // namespace platform
