#pragma once
// Grey pictures as files hold them: a byte per pixel, 0 black .. 255 white, row-major
// from the top left. nimbaro writes its screenshots this way (PNG or binary PGM) and
// reads the images users turn into device pictures (PNG, PBM or PGM).

#include <cstdint>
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

// The LCD's picture (0 white .. 255 dark) as a file picture.
GreyPicture picture_from_lcd(const platform::LcdImage& image);

enum class PictureFormat { Png, Pgm };
// By the file name's extension (.png, .pgm, any letter case); empty for anything else.
std::optional<PictureFormat> picture_format_for(const std::string& path);

Outcome write_picture(const std::string& path, const GreyPicture& picture);
// PNG of any colour type (turned to grey), PBM (P1, P4) or PGM (P2, P5).
Expected<GreyPicture> read_picture(const std::string& path);

// The codecs, for callers that hold the bytes.
Expected<std::vector<uint8_t>> encode_png(const GreyPicture& picture);
std::vector<uint8_t> encode_pgm(const GreyPicture& picture);
Expected<GreyPicture> decode_png(const std::vector<uint8_t>& bytes);
// PBM and PGM, plain or raw; the fault text says what is wrong, without a file name.
Expected<GreyPicture> decode_netpbm(const std::vector<uint8_t>& bytes);

}  // namespace app
