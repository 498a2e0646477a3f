#include <algorithm>
#include <cctype>

#include "app/image/grey_picture.h"
#include "app/run/host_files.h"

namespace app {

GreyPicture picture_from_lcd(const platform::LcdImage& image) {
    GreyPicture picture{platform::LCD_WIDTH, platform::LCD_HEIGHT, {}};
    picture.luminance.resize(image.size());
    std::transform(image.begin(), image.end(), picture.luminance.begin(),
                   [](uint8_t dark) { return uint8_t(255 - dark); });
    return picture;
}

std::optional<PictureFormat> picture_format_for(const std::string& path) {
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos) return std::nullopt;
    std::string ext = path.substr(dot + 1);
    for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (ext == "png") return PictureFormat::Png;
    if (ext == "pgm") return PictureFormat::Pgm;
    return std::nullopt;
}

Outcome write_picture(const std::string& path, const GreyPicture& picture) {
    const auto format = picture_format_for(path);
    if (!format) return file_fault(path, "unknown picture format (the name must end in .png or .pgm)");
    if (*format == PictureFormat::Pgm) return write_host_file(path, encode_pgm(picture));
    auto png = encode_png(picture);
    if (!png) return file_fault(path, png.fault().message);
    return write_host_file(path, *png);
}

Expected<GreyPicture> read_picture(const std::string& path) {
    auto bytes = read_host_file(path);
    if (!bytes) return bytes.fault();
    const std::vector<uint8_t>& b = *bytes;
    auto picture = (b.size() >= 1 && b[0] == 'P') ? decode_netpbm(b) : decode_png(b);
    if (!picture) return file_fault(path, picture.fault().message);
    return picture;
}

}  // namespace app
