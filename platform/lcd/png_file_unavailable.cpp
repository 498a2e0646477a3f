// A build without libpng (the web player) writes PGM pictures only; the page makes its
// own PNG screenshots from its canvas.

#include "platform/lcd/image_file.h"

namespace platform {

std::vector<uint8_t> encode_png(const LcdImage&, int) {
    return {};
}

bool write_png(const std::filesystem::path& file, const LcdImage&, int, std::string& fault) {
    fault = file.string() + ": this build writes no PNG (name a .pgm file instead)";
    return false;
}

}  // namespace platform
