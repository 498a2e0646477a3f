/*
 * Turns an LCD image into grey file pixels and puts finished picture bytes on disk. write_pgm
 * checks the scale first, then builds header and pixels in memory and hands them over for a single
 * write. The PNG writer in png_codec.cpp shares the scale check, the pixels and that last step, so
 * both formats show the same picture.
 */
#include "app/image/lcd_picture_file.h"

#include <vector>

#include "platform/host/host_file.h"

namespace app {

using platform::LCD_HEIGHT;
using platform::LCD_WIDTH;
using platform::LcdImage;

// The picture as file pixels, row-major from the top left: 0 black .. 255 white.
std::vector<uint8_t> file_pixels(const LcdImage& image, int scale) {
    // The caller must have checked the scale: a negative one would wrap to a huge size here.
    const size_t width = size_t(LCD_WIDTH * scale);
    std::vector<uint8_t> out(width * size_t(LCD_HEIGHT * scale));
    // Integer division repeats each LCD pixel scale times both ways: at scale 3, file columns 6..8
    // read LCD column 2. Subtracting from 255 turns the LCD's high-is-dark values into 0-is-black.
    for (size_t y = 0; y < size_t(LCD_HEIGHT * scale); ++y)
        for (size_t x = 0; x < width; ++x)
            out[y * width + x] =
                uint8_t(255 - image[(y / size_t(scale)) * LCD_WIDTH + x / size_t(scale)]);
    return out;
}

bool check_image_scale(int scale, std::string& fault) {
    if (scale >= 1 && scale <= IMAGE_SCALE_MAX) return true;
    fault =
        "image scale " + std::to_string(scale) + " is not in 1.." + std::to_string(IMAGE_SCALE_MAX);
    return false;
}

bool write_picture_file(const std::filesystem::path& file, const std::vector<uint8_t>& bytes,
                        std::string& fault) {
    // Refused before the writer is called, so a failed encoding leaves a file already there as it
    // was.
    if (bytes.empty()) {
        fault = file.string() + ": the picture could not be encoded";
        return false;
    }
    // A picture file is output a run makes again: renamed into place, not flushed.
    const std::string why =
        platform::host_write_file(file.string(), bytes, platform::HostWriteKind::Remakeable);
    if (why.empty()) return true;
    fault = file.string() + ": cannot be written: " + why;
    return false;
}

std::vector<uint8_t> encode_pgm(const LcdImage& image, int scale) {
    const std::string header = "P5\n" + std::to_string(LCD_WIDTH * scale) + " " +
                               std::to_string(LCD_HEIGHT * scale) + "\n255\n";
    std::vector<uint8_t> out(header.begin(), header.end());
    const std::vector<uint8_t> pixels = file_pixels(image, scale);
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

bool write_pgm(const std::filesystem::path& file, const LcdImage& image, int scale,
               std::string& fault) {
    // A bad scale stops here, before encode_pgm sizes anything by it.
    return check_image_scale(scale, fault) &&
           write_picture_file(file, encode_pgm(image, scale), fault);
}

}  // namespace app
