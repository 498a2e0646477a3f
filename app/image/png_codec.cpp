// PNG reading through libpng's simplified interface, which turns any colour type into
// 8-bit grey and composes transparency onto a background we give (white paper). Its
// messages are the library's own words, so a refusal says in ours what failed.

#include <cstring>

#include "app/image/grey_picture.h"
#include "platform/lcd/png_library.h"

namespace app {

namespace {

// The eight bytes every PNG file begins with; told apart without loading the library.
constexpr uint8_t PNG_SIGNATURE[8] = {137, 80, 78, 71, 13, 10, 26, 10};

}  // namespace

Expected<GreyPicture> decode_png(const std::vector<uint8_t>& bytes) {
    if (bytes.size() < 8 || std::memcmp(bytes.data(), PNG_SIGNATURE, 8) != 0)
        return Fault{EXIT_FAILURE_STATUS, "not a PNG, PBM or PGM file"};
    std::string why;
    const platform::PngLibrary* lib = platform::png_library(why);
    if (!lib) return Fault{EXIT_FAILURE_STATUS, "cannot read the PNG: " + why};
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!lib->png_image_begin_read_from_memory(&png, bytes.data(), bytes.size()))
        return Fault{EXIT_FAILURE_STATUS, "bad PNG: its header cannot be read"};
    if (png.width == 0 || png.height == 0 || png.width > MAX_PICTURE_SIDE ||
        png.height > MAX_PICTURE_SIDE) {
        lib->png_image_free(&png);
        return Fault{EXIT_FAILURE_STATUS, "PNG picture too large (at most 4096 x 4096)"};
    }
    png.format = PNG_FORMAT_GRAY;
    GreyPicture picture{int(png.width), int(png.height), {}};
    picture.luminance.resize(PNG_IMAGE_SIZE(png));
    png_color white{255, 255, 255};
    if (!lib->png_image_finish_read(&png, &white, picture.luminance.data(), 0, nullptr)) {
        lib->png_image_free(&png);
        return Fault{EXIT_FAILURE_STATUS, "bad PNG: its picture data are damaged"};
    }
    lib->png_image_free(&png);
    return picture;
}

}  // namespace app
