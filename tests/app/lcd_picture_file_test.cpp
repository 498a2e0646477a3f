// LCD pictures as files: PNG and PGM, scaled, dark pixels dark, and the faults of a file
// that cannot be written.

#include "app/image/lcd_picture_file.h"

#include <gtest/gtest.h>

#include <png.h>
#include <filesystem>
#include <fstream>

#include "app/image/grey_picture.h"
#include "tests/support/temp_folder.h"

namespace app {
namespace {

using platform::LCD_WIDTH;
using platform::LcdImage;
// The two writers under the names the cases below give them.
constexpr auto write_png = write_lcd_png;

// Each row runs from 0 at the left to 254 at column 127, so a pixel's column can be told from its
// value. LCD values grow with darkness; the files hold 255 minus them.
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
    // Reads just the header, which fills in width and height. The format must be set after this
    // and before PNG_IMAGE_SIZE, which computes the buffer size from it.
    ASSERT_TRUE(png_image_begin_read_from_file(&png, file.c_str()));
    ASSERT_EQ(png.width, 256u);
    ASSERT_EQ(png.height, 128u);
    png.format = PNG_FORMAT_GRAY;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(png));
    ASSERT_TRUE(png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr));
    EXPECT_EQ(pixels[0], 255);                  // x 0: white
    // Index 201 in a row doubled in width is LCD column 100, whose value 200 comes out as 55.
    EXPECT_EQ(pixels[2 * 100 + 1], 255 - 200);  // x 100 of the LCD, second copy
    EXPECT_EQ(pixels[256 * 127 + 255], 255 - 254);
}

TEST(ImageFile, PgmHasItsHeaderThenThePixels) {
    test_support::TempFolder folder;
    const auto file = folder.path / "lcd.pgm";
    std::string fault;
    ASSERT_TRUE(write_pgm(file, gradient(), 1, fault)) << fault;
    // Binary mode, so that pixel bytes that look like line ends arrive unchanged.
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string header = "P5\n128 64\n255\n";
    ASSERT_EQ(bytes.size(), header.size() + 128 * 64);
    EXPECT_EQ(bytes.substr(0, header.size()), header);
    // Column 3 holds 6 and is written as 249. The cast is needed where char is signed, as the byte
    // would otherwise compare as -7.
    EXPECT_EQ(uint8_t(bytes[header.size() + 3]), 255 - 6);
}

TEST(ImageFile, AFileThatCannotBeWrittenIsReportedWithItsName) {
    test_support::TempFolder folder;
    const auto file = folder.path / "no_such_dir" / "x.png";
    for (auto write : {write_png, write_pgm}) {
        std::string fault;
        EXPECT_FALSE(write(file, gradient(), 1, fault));
        EXPECT_NE(fault.find("x.png"), std::string::npos) << fault;
        // Cleared so that the text of the first failure can't satisfy the next check. The folder
        // exists this time, which leaves the scale of 0 as the reason to refuse.
        fault.clear();
        EXPECT_FALSE(write(folder.path / "y.png", gradient(), 0, fault));
        EXPECT_NE(fault.find("scale"), std::string::npos);
    }
}

}  // namespace
}  // namespace app
