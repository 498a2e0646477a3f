/*
 * Decodes small pictures written out as bytes and compares their luminance, where 0 is dark and
 * 255 light. An LCD image, which counts the other way, is written as PNG and read back. The last
 * test packs a grey picture into the one-bit page of the mono layout.
 */
#include <gtest/gtest.h>

#include "app/image/grey_picture.h"
#include "app/image/lcd_picture_file.h"
#include "app/run/host_files.h"
#include "app/store/mono_picture.h"
#include "tests/support/temp_folder.h"

namespace app {
namespace {

using namespace std::string_literals;

std::vector<uint8_t> bytes(const std::string& s) {
    return {s.begin(), s.end()};
}

TEST(Netpbm, PlainAndRawPictures) {
    // In P1 and P4 a 1 is dark. A P4 row fills whole bytes: nine pixels take two, and 0x80 0x80
    // sets pixels 0 and 8. Greys are scaled to 255 from the file's maximum, so 10 of 10 gives 255,
    // and a maximum of 65535 takes two bytes per pixel. The s suffix keeps zero bytes that would
    // otherwise end the string.
    const std::pair<std::string, std::vector<uint8_t>> cases[] = {
        {"P1\n3 1\n1 0 1\n", {0, 255, 0}},
        {"P1 # comment\n2 2 0110", {255, 0, 0, 255}},
        {"P2\n2 1\n10\n0 10\n", {0, 255}},
        {"P4\n9 1\n\x80\x80"s, {0, 255, 255, 255, 255, 255, 255, 255, 0}},
        {"P5\n2 1\n255\n\x00\x80"s, {0, 128}},
        {"P5 2 1 65535 \xff\xff\x00\x00"s, {255, 0}},
    };
    for (const auto& [file, pixels] : cases) {
        const auto picture = decode_netpbm(bytes(file));
        ASSERT_TRUE(picture.ok()) << picture.fault().message;
        EXPECT_EQ(picture->luminance, pixels);
    }
}

TEST(Netpbm, DamagedFilesAreRefused) {
    // Each file breaks one rule: 4 x 4 needs 16 bytes and has two, a grey of 11 exceeds the
    // maximum of 10, and the last header stops before the white space that must precede the
    // pixels.
    const std::pair<std::string, const char*> cases[] = {
        {"P3\n1 1\n255\n0 0 0", "not a PBM or PGM"},
        {"P2\n0 1\n255\n", "bad picture size"},
        {"P2\n99999 1\n255\n", "bad picture size"},
        {"P2\n1 1\n0\n0", "bad maximum grey"},
        {"P5\n4 4\n255\nab", "ends inside the pixels"},
        {"P4\n8 2\n\x01", "ends inside the pixels"},
        {"P2\n2 1\n10\n5 11", "bad or missing pixel"},
        {"P1\n2 1\n1", "ends inside the pixels"},
        {"P5\n2 1\n255", "no pixel data"},
    };
    for (const auto& [file, why] : cases) {
        const auto picture = decode_netpbm(bytes(file));
        ASSERT_FALSE(picture.ok()) << file;
        EXPECT_NE(picture.fault().message.find(why), std::string::npos) << picture.fault().message;
    }
}

TEST(Png, ScreenshotReadsBackAndDamageIsRefused) {
    test_support::TempFolder folder;
    platform::LcdImage image{};
    image[0] = 255;    // dark top-left pixel
    image[129] = 128;  // blended grey at (1, 1)
    const std::string path = folder / "pictures_test.png";
    ASSERT_TRUE(write_lcd_picture(path, image).ok());
    auto picture = read_picture(path);
    ASSERT_TRUE(picture.ok()) << picture.fault().message;
    EXPECT_EQ(picture->width, 128);
    EXPECT_EQ(picture->height, 64);
    EXPECT_EQ(picture->luminance[0], 0);
    EXPECT_EQ(picture->luminance[1], 255);
    // 128 dark of 255 reads back as 127 light.
    EXPECT_EQ(picture->luminance[129], 127);

    auto file = *read_host_file(path);
    // Half the file keeps a valid start, so the decoder has to notice the missing rest. The next
    // case has a correct signature with no PNG data behind it.
    file.resize(file.size() / 2);
    EXPECT_FALSE(decode_png(file).ok());
    EXPECT_FALSE(decode_png(bytes("\x89PNG\r\n\x1a\nxxxxxxxxxxxxxxxx")).ok());
    const auto missing = read_picture(folder / "no-such.png");
    ASSERT_FALSE(missing.ok());
    EXPECT_NE(missing.fault().message.find("no-such.png: cannot open"), std::string::npos);
}

TEST(MonoPage, PixelsLandWhereTheMonoLayoutKeepsThem) {
    // The page has 128 * 64 / 8 = 1024 bytes and runs backwards: the top-left pixel is the highest
    // bit of the last byte, the bottom-right one the lowest bit of the first.
    GreyPicture picture{128, 64, std::vector<uint8_t>(128 * 64, 255)};
    picture.luminance[0] = 0;                // (0, 0): byte 1023, bit 0x80
    picture.luminance[63 * 128 + 127] = 90;  // (127, 63): byte 0, bit 0x01
    // 90 counts as dark and 200 as light, so the threshold lies between them.
    picture.luminance[10 * 128 + 9] = 200;   // light: stays clear
    const auto page = mono_page_from_picture(picture);
    ASSERT_TRUE(page.ok());
    EXPECT_EQ((*page)[1023], 0x80);
    EXPECT_EQ((*page)[0], 0x01);
    // Counting the bits over the whole page shows that the two dark pixels set nothing else.
    int set = 0;
    for (uint8_t b : *page) set += __builtin_popcount(b);
    EXPECT_EQ(set, 2);

    // A picture that isn't 128 x 64 is refused, not scaled or cropped, and the message gives its
    // size.
    const auto wrong = mono_page_from_picture(GreyPicture{64, 64, std::vector<uint8_t>(64 * 64)});
    ASSERT_FALSE(wrong.ok());
    EXPECT_NE(wrong.fault().message.find("64 x 64"), std::string::npos);
}

}  // namespace
}  // namespace app
