// The web player is built without libpng: pictures come in as PBM or PGM there and go
// out as PGM; the page makes its own PNG screenshots from its canvas.

#include "app/image/grey_picture.h"

namespace app {

Expected<GreyPicture> decode_png(const std::vector<uint8_t>&) {
    return Fault{EXIT_FAILURE_STATUS, "not a PBM or PGM file (this build reads no PNG)"};
}

std::vector<uint8_t> encode_png(const GreyPicture&) {
    return {};
}

std::vector<uint8_t> encode_rgb_png(int, int, const std::vector<uint8_t>&) {
    return {};
}

bool write_lcd_png(const std::filesystem::path& file, const platform::LcdImage&, int,
                   std::string& fault) {
    fault = file.string() + ": this build writes no PNG (name a .pgm file instead)";
    return false;
}

}  // namespace app
