// The splash pictures made from the launcher's PNG art at build time.

#include "launcher/splash_pictures.h"

#include <gtest/gtest.h>

namespace launcher {
namespace {

struct Bits {
    int p0, p1, p2;
    bool operator==(const Bits&) const = default;
};

Bits pixel(const std::array<uint8_t, 3072>& picture, int x, int y) {
    const size_t at = size_t(1023 - 16 * y - x / 8);
    const uint8_t mask = uint8_t(0x80 >> (x & 7));
    return {(picture[at] & mask) ? 1 : 0, (picture[1024 + at] & mask) ? 1 : 0,
            (picture[2048 + at] & mask) ? 1 : 0};
}

TEST(SplashPictures, GreysOfTheArtBecomeDitheredColourCodes) {
    const auto& title = SPLASH_PICTURES[0];
    EXPECT_EQ(pixel(title, 0, 0), (Bits{0, 0, 0}));    // white paper
    EXPECT_EQ(pixel(title, 22, 3), (Bits{1, 1, 1}));   // the black N of the title
    EXPECT_EQ(pixel(title, 33, 50), (Bits{1, 0, 0}));  // light grey body, odd pixel
    EXPECT_EQ(pixel(title, 34, 50), (Bits{0, 0, 1}));  // and its even neighbour
    EXPECT_EQ(pixel(title, 10, 19), (Bits{1, 0, 1}));  // the mid-grey rule, odd pixel
    EXPECT_EQ(pixel(title, 11, 19), (Bits{0, 1, 0}));
    EXPECT_NE(SPLASH_PICTURES[0], SPLASH_PICTURES[1]);
}

}  // namespace
}  // namespace launcher
