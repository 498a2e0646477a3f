/*
 * Chooses the codec for a picture: by the file name's extension when writing, by the first bytes
 * when reading. The codecs do the work; the functions here route to them and see that a fault
 * names the file.
 */
#include <cctype>

#include "app/image/grey_picture.h"
#include "app/image/lcd_picture_file.h"
#include "app/run/host_files.h"

namespace app {

std::optional<PictureFormat> picture_format_for(const std::string& path) {
    // Only what follows the last dot counts: "a.old.PNG" is a PNG, while "out.d/shot" yields
    // "d/shot" and matches nothing.
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos) return std::nullopt;
    std::string ext = path.substr(dot + 1);
    for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (ext == "png") return PictureFormat::Png;
    if (ext == "pgm") return PictureFormat::Pgm;
    return std::nullopt;
}

Outcome write_lcd_picture(const std::string& path, const platform::LcdImage& image) {
    const auto format = picture_format_for(path);
    if (!format)
        return file_fault(path, "unknown picture format (the name must end in .png or .pgm)");
    std::string fault;
    const bool written = *format == PictureFormat::Png ? write_lcd_png(path, image, 1, fault)
                                                       : write_pgm(path, image, 1, fault);
    // The writers' faults already name the file, except for a bad scale, which the fixed 1 rules
    // out.
    if (!written) return Fault{EXIT_FAILURE_STATUS, fault};
    return done();
}

Expected<GreyPicture> decode_picture(const std::vector<uint8_t>& bytes) {
    // A PNG begins with byte 137, never 'P'. Empty input goes to decode_png, which refuses it.
    return (!bytes.empty() && bytes[0] == 'P') ? decode_netpbm(bytes) : decode_png(bytes);
}

Expected<GreyPicture> read_picture(const std::string& path) {
    auto bytes = read_host_file(path);
    if (!bytes) return bytes.fault();
    auto picture = decode_picture(*bytes);
    if (!picture) return file_fault(path, picture.fault().message);
    return picture;
}

}  // namespace app
