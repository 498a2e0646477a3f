#pragma once
// Device pictures: a 128 x 64 image as the 1024-byte mono screen page that picture
// entries PICT1..PICT20 hold, in the mono layout of platform/layout/screen.h; a set bit
// is dark.

#include <array>
#include <cstdint>

#include "app/cli/fault.h"
#include "app/image/grey_picture.h"
#include "devlib/handoff_map.h"
#include "platform/layout/screen.h"

namespace app {

constexpr int PICTURE_COUNT = devlib::PICTURE_SLOT_COUNT;  // one entry per picture slot
constexpr size_t MONO_PAGE_BYTES = platform::PAGE_BYTES;
using MonoPage = std::array<uint8_t, MONO_PAGE_BYTES>;

// Pixels darker than mid grey become dark. The picture must be 128 x 64.
Expected<MonoPage> mono_page_from_picture(const GreyPicture& picture);

}  // namespace app
