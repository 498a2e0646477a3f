#pragma once
// Device pictures: a 128 x 64 image as the 1024-byte mono screen page that picture
// entries PICT1..PICT20 hold. In the page, the byte of pixel (x, y) is
// 64 * (15 - x / 8) + (63 - y) and its bit 0x80 >> (x & 7); a set bit is dark.

#include <array>
#include <cstdint>

#include "app/cli/fault.h"
#include "app/image/grey_picture.h"

namespace app {

constexpr int PICTURE_COUNT = 20;
constexpr size_t MONO_PAGE_BYTES = 1024;
using MonoPage = std::array<uint8_t, MONO_PAGE_BYTES>;

// Pixels darker than mid grey become dark. The picture must be 128 x 64.
Expected<MonoPage> mono_page_from_picture(const GreyPicture& picture);

}  // namespace app
