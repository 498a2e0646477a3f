#include "app/store/mono_picture.h"

#include "platform/lcd/lcd.h"

namespace app {

Expected<MonoPage> mono_page_from_picture(const GreyPicture& picture) {
    if (picture.width != platform::LCD_WIDTH || picture.height != platform::LCD_HEIGHT)
        return Fault{EXIT_FAILURE_STATUS, "the picture is " + std::to_string(picture.width) +
                                              " x " + std::to_string(picture.height) +
                                              " pixels; device pictures are 128 x 64"};
    MonoPage page{};
    for (int y = 0; y < platform::LCD_HEIGHT; ++y)
        for (int x = 0; x < platform::LCD_WIDTH; ++x)
            if (picture.luminance[size_t(y * platform::LCD_WIDTH + x)] < 128)
                page[size_t(64 * (15 - x / 8) + (63 - y))] |= uint8_t(0x80 >> (x & 7));
    return page;
}

}  // namespace app
