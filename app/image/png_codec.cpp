// PNG reading through libpng's simplified interface, which turns any colour type into
// 8-bit grey and composes transparency onto a background we give (white paper). Its
// messages are the library's own words, so a refusal says in ours what failed.

#include <png.h>

#include "app/image/grey_picture.h"

namespace app {

Expected<GreyPicture> decode_png(const std::vector<uint8_t>& bytes) {
    if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0)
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

}  // namespace app
