/*
 * Packs a grey picture into a mono page, one bit per pixel, after the size check that keeps every
 * index below within the picture's expected extent.
 */
#include "app/store/mono_picture.h"

#include "platform/layout/screen.h"

namespace app {

Expected<MonoPage> mono_page_from_picture(const GreyPicture& picture) {
    if (picture.width != platform::SCREEN_WIDTH || picture.height != platform::SCREEN_HEIGHT)
        return Fault{EXIT_FAILURE_STATUS, "the picture is " + std::to_string(picture.width) +
                                              " x " + std::to_string(picture.height) +
                                              " pixels; device pictures are 128 x 64"};
    MonoPage page{};
    // The page starts all clear, so only dark pixels are written: luminance 127 sets its bit, 128
    // leaves it clear.
    for (int y = 0; y < platform::SCREEN_HEIGHT; ++y)
        for (int x = 0; x < platform::SCREEN_WIDTH; ++x)
            if (picture.luminance[size_t(y * platform::SCREEN_WIDTH + x)] < 128)
                page[platform::mono_offset(int16_t(x), int16_t(y))] |=
                    platform::pixel_mask(int16_t(x));
    return page;
}

}  // namespace app
