#include "platform/lcd/lcd.h"

#include <gtest/gtest.h>

#include <png.h>
#include <filesystem>
#include <fstream>

#include "platform/lcd/image_file.h"
#include "tests/support/temp_folder.h"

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

LcdImage gradient() {
    LcdImage image{};
    for (size_t i = 0; i < image.size(); ++i) image[i] = uint8_t(i % LCD_WIDTH * 2);
    return image;
}

TEST(ImageFile, PngHoldsThePictureScaledDarkAsDark) {
    test_support::TempFolder folder;
    const auto file = folder.path / "lcd.png";
    std::string fault;
    ASSERT_TRUE(write_png(file, gradient(), 2, fault)) << fault;

    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&png, file.c_str()));
    ASSERT_EQ(png.width, 256u);
    ASSERT_EQ(png.height, 128u);
    png.format = PNG_FORMAT_GRAY;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(png));
    ASSERT_TRUE(png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr));
    EXPECT_EQ(pixels[0], 255);                  // x 0: white
    EXPECT_EQ(pixels[2 * 100 + 1], 255 - 200);  // x 100 of the LCD, second copy
    EXPECT_EQ(pixels[256 * 127 + 255], 255 - 254);
}

TEST(ImageFile, PgmHasItsHeaderThenThePixels) {
    test_support::TempFolder folder;
    const auto file = folder.path / "lcd.pgm";
    std::string fault;
    ASSERT_TRUE(write_pgm(file, gradient(), 1, fault)) << fault;
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string header = "P5\n128 64\n255\n";
    ASSERT_EQ(bytes.size(), header.size() + 128 * 64);
    EXPECT_EQ(bytes.substr(0, header.size()), header);
    EXPECT_EQ(uint8_t(bytes[header.size() + 3]), 255 - 6);
}

TEST(ImageFile, AFileThatCannotBeWrittenIsReportedWithItsName) {
    test_support::TempFolder folder;
    const auto file = folder.path / "no_such_dir" / "x.png";
    for (auto write : {write_png, write_pgm}) {
        std::string fault;
        EXPECT_FALSE(write(file, gradient(), 1, fault));
        EXPECT_NE(fault.find("x.png"), std::string::npos) << fault;
        fault.clear();
        EXPECT_FALSE(write(folder.path / "y.png", gradient(), 0, fault));
        EXPECT_NE(fault.find("scale"), std::string::npos);
    }
}

}  // namespace
}  // namespace platform
