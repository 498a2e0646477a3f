#include "platform/lcd/lcd.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

struct PixelCase {
    LcdLayout layout;
    int x, y;
    uint32_t offset;
    uint8_t mask;
};

TEST(Lcd, RendersEachLayoutFromItsOwnBytes) {
    const PixelCase cases[] = {
        {LcdLayout::Mono, 0, 0, 1023, 0x80},         {LcdLayout::Mono, 127, 63, 0, 0x01},
        {LcdLayout::Mono, 9, 2, 64 * 14 + 61, 0x40}, {LcdLayout::Plane, 0, 0, 1023, 0x80},
        {LcdLayout::Plane, 127, 63, 0, 0x01},        {LcdLayout::Plane, 9, 2, 1023 - 33, 0x40},
    };
    for (const PixelCase& c : cases) {
        Memory mem;
        mem.write8(0x1A200 + c.offset, c.mask);
        const LcdImage image = Lcd::render(mem, LcdFrame{0x1A200, c.layout});
        for (int i = 0; i < LCD_WIDTH * LCD_HEIGHT; ++i)
            ASSERT_EQ(image[size_t(i)], i == c.y * LCD_WIDTH + c.x ? 255 : 0)
                << "pixel " << c.x << "," << c.y << " layout " << int(c.layout);
    }
}

// Drives the LCD through its ports as grey mode does.
struct GreyLcd {
    Memory mem;
    Lcd lcd{mem};
    void show(uint16_t address) {
        lcd.out16(0x05, address);
        lcd.out8(0x07, 1);
    }
    void frame(uint16_t address) {
        lcd.on_frame_interrupt();
        show(address);
    }
};

TEST(Lcd, BlendsThePlaneShownNowWithThePlaneOfTheLastPeriod) {
    GreyLcd g;
    g.mem.fill(0x1A200, 1024, 0xFF);  // front plane 0 black, front plane 1 white
    g.lcd.out8(0x04, 2);
    g.lcd.out8(0x02, 0xDB);
    // Just entered: no period of this layout has passed, the current frame is all there is.
    EXPECT_EQ(g.lcd.render_blended(), g.lcd.render_current());
    g.frame(0xA200);
    g.frame(0xAA00);
    const LcdImage blended = g.lcd.render_blended();
    EXPECT_EQ(blended[0], 128);
    EXPECT_EQ(blended[LCD_WIDTH * LCD_HEIGHT - 1], 128);
    // Back in mono layout the picture is seen as it is.
    g.lcd.out8(0x02, 0xC3);
    g.show(0xA200);
    EXPECT_EQ(g.lcd.render_blended(), g.lcd.render_current());
}

}  // namespace
}  // namespace platform
