#pragma once
// Grey pictures as image files hold them: a byte per pixel, 0 black .. 255 white,
// row-major from the top left. nimbaro reads the images users turn into device
// pictures (PNG of any kind, PBM or PGM) and writes screenshots (PNG or PGM). PNG is
// encoded and decoded in png_codec.cpp alone; PGM is written in lcd_picture_file.h.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/cli/fault.h"
#include "platform/lcd/lcd.h"

namespace app {

struct GreyPicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> luminance;
};

enum class PictureFormat { Png, Pgm };
// By the file name's extension (.png, .pgm, any letter case); empty for anything else.
std::optional<PictureFormat> picture_format_for(const std::string& path);

// The LCD's picture at its size, to a .png or .pgm file.
Outcome write_lcd_picture(const std::string& path, const platform::LcdImage& image);

// PNG of any colour type (turned to grey, transparency as white), PBM (P1, P4) or PGM
// (P2, P5); sides above 4096 pixels are refused.
Expected<GreyPicture> read_picture(const std::string& path);

// The decoders, for callers that hold the bytes; the fault says what is wrong, without
// a file name. decode_picture tells the formats apart as read_picture does.
Expected<GreyPicture> decode_picture(const std::vector<uint8_t>& bytes);
Expected<GreyPicture> decode_png(const std::vector<uint8_t>& bytes);
// 8-bit grey PNG bytes of the picture; empty when the encoder failed, and in a build
// without PNG.
std::vector<uint8_t> encode_png(const GreyPicture& picture);
// An RGB picture (three bytes a pixel, row-major) as PNG bytes; empty as encode_png.
std::vector<uint8_t> encode_rgb_png(int width, int height, const std::vector<uint8_t>& rgb);
// An LCD picture as PNG, each pixel scaled up to a square of `scale` pixels (1..
// IMAGE_SCALE_MAX of lcd_picture_file.h), dark pixels dark, through the host's one writer. False,
// with why in `fault`, when it cannot be written or the build has no PNG.
bool write_lcd_png(const std::filesystem::path& file, const platform::LcdImage& image, int scale,
                   std::string& fault);
Expected<GreyPicture> decode_netpbm(const std::vector<uint8_t>& bytes);

constexpr int MAX_PICTURE_SIDE = 4096;

}  // namespace app
