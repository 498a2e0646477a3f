// PNG pictures through libpng's simplified interface, encoded in memory and written by
// the host's one writer.

#include <algorithm>

#include "platform/lcd/image_file.h"
#include "platform/lcd/png_library.h"

namespace platform {

namespace {

// Empty when the picture could not be encoded; `why` says so when the library is not there.
std::vector<uint8_t> encode(const LcdImage& image, int scale, std::string& why) {
    const PngLibrary* lib = png_library(why);
    if (!lib) return {};
    const std::vector<uint8_t> pixels = file_pixels(image, scale);
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = png_uint_32(LCD_WIDTH * scale);
    png.height = png_uint_32(LCD_HEIGHT * scale);
    png.format = PNG_FORMAT_GRAY;
    // The first call measures, the second encodes.
    png_alloc_size_t size = 0;
    std::vector<uint8_t> out;
    if (lib->png_image_write_to_memory(&png, nullptr, &size, 0, pixels.data(), 0, nullptr)) {
        out.resize(size);
        if (!lib->png_image_write_to_memory(&png, out.data(), &size, 0, pixels.data(), 0, nullptr))
            out.clear();
        out.resize(std::min<size_t>(out.size(), size));
    }
    lib->png_image_free(&png);
    return out;
}

}  // namespace

std::vector<uint8_t> encode_png(const LcdImage& image, int scale) {
    std::string why;
    return encode(image, scale, why);
}

bool write_png(const std::filesystem::path& file, const LcdImage& image, int scale,
               std::string& fault) {
    if (!check_image_scale(scale, fault)) return false;
    std::string why;
    const std::vector<uint8_t> bytes = encode(image, scale, why);
    if (!why.empty()) {
        fault = file.string() + ": the picture could not be encoded: " + why;
        return false;
    }
    return write_picture_file(file, bytes, fault);
}

}  // namespace platform
