// PNG through libpng's simplified interface: the one place nimbaro encodes and decodes
// it, for screenshots, for the pictures users turn into device pictures and, at build
// time, for the launcher's art. Reading turns any colour type into 8-bit grey and
// composes transparency onto a background we give (white paper). libpng's messages are
// its own words, so a refusal says in ours what failed. libpng and zlib are linked into
// the program: their pages are read from the disk only when a picture is made or read,
// so a run that makes none pays nothing for them and one that does loads no library.

#include <algorithm>
#include <cstring>

#include <png.h>

#include "app/image/grey_picture.h"
#include "app/image/lcd_picture_file.h"

namespace app {

namespace {

// The eight bytes every PNG file begins with; told apart without loading the library.
constexpr uint8_t PNG_SIGNATURE[8] = {137, 80, 78, 71, 13, 10, 26, 10};

// How hard the encoder works. A screenshot is made at the end of a run and a 128 x 64
// picture compresses well anyway: no filters and quick compression keep its cost a small
// part of a short run. Other pictures keep libpng's default, so their bytes stay as they were.
enum class Effort { Default, Quick };

// Empty when the picture could not be encoded.
std::vector<uint8_t> encode(int width, int height, uint32_t format, const uint8_t* pixels,
                            Effort effort = Effort::Default) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = png_uint_32(width);
    png.height = png_uint_32(height);
    png.format = format;
    if (effort == Effort::Quick) png.flags = PNG_IMAGE_FLAG_FAST;
    // Encoded once into room for the largest stream the picture can make; should libpng
    // ask for more, it says how much, and a second try gets it.
    std::vector<uint8_t> out(PNG_IMAGE_PNG_SIZE_MAX(png));
    png_alloc_size_t size = out.size();
    bool encoded = png_image_write_to_memory(&png, out.data(), &size, 0, pixels, 0, nullptr);
    if (!encoded && size > out.size()) {
        png_image_free(&png);
        png.warning_or_error = 0;
        out.resize(size);
        encoded = png_image_write_to_memory(&png, out.data(), &size, 0, pixels, 0, nullptr);
    }
    png_image_free(&png);
    if (!encoded) return {};
    out.resize(std::min<size_t>(out.size(), size));
    return out;
}

}  // namespace

Expected<GreyPicture> decode_png(const std::vector<uint8_t>& bytes) {
    if (bytes.size() < 8 || std::memcmp(bytes.data(), PNG_SIGNATURE, 8) != 0)
        return Fault{EXIT_FAILURE_STATUS, "not a PNG, PBM or PGM file"};
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size()))
        return Fault{EXIT_FAILURE_STATUS, "bad PNG: its header cannot be read"};
    if (png.width == 0 || png.height == 0 || png.width > MAX_PICTURE_SIDE ||
        png.height > MAX_PICTURE_SIDE) {
        png_image_free(&png);
        return Fault{EXIT_FAILURE_STATUS, "PNG picture too large (at most 4096 x 4096)"};
    }
    png.format = PNG_FORMAT_GRAY;
    GreyPicture picture{int(png.width), int(png.height), {}};
    picture.luminance.resize(PNG_IMAGE_SIZE(png));
    png_color white{255, 255, 255};
    if (!png_image_finish_read(&png, &white, picture.luminance.data(), 0, nullptr)) {
        png_image_free(&png);
        return Fault{EXIT_FAILURE_STATUS, "bad PNG: its picture data are damaged"};
    }
    png_image_free(&png);
    return picture;
}

std::vector<uint8_t> encode_png(const GreyPicture& picture) {
    return encode(picture.width, picture.height, PNG_FORMAT_GRAY, picture.luminance.data());
}

std::vector<uint8_t> encode_rgb_png(int width, int height, const std::vector<uint8_t>& rgb) {
    if (width <= 0 || height <= 0 || rgb.size() != size_t(width) * size_t(height) * 3) return {};
    return encode(width, height, PNG_FORMAT_RGB, rgb.data());
}

bool write_lcd_png(const std::filesystem::path& file, const platform::LcdImage& image, int scale,
                   std::string& fault) {
    if (!check_image_scale(scale, fault)) return false;
    const GreyPicture picture{platform::LCD_WIDTH * scale, platform::LCD_HEIGHT * scale,
                              file_pixels(image, scale)};
    // A picture the encoder could not make is refused by write_picture_file.
    return write_picture_file(file,
                              encode(picture.width, picture.height, PNG_FORMAT_GRAY,
                                     picture.luminance.data(), Effort::Quick),
                              fault);
}

}  // namespace app
