#include <gtest/gtest.h>

#include "app/frontend/window_layout.h"

namespace app {
namespace {

TEST(WindowLayout, OpensAtTheLargestWholeScaleThatFitsTheScreen) {
    struct Case {
        int width, height, scale;
    };
    const Case cases[] = {
        {320, 200, 2},    // 768 x 384 would hang off it
        {800, 600, 5},    // the frame's allowance takes the sixth
        {1024, 768, 6},   // room to spare: the usual scale
        {3840, 2160, 6},  // never larger than that
        {100, 50, 1},     // smaller than the LCD: still one
        {0, 0, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(opening_scale(c.width, c.height, 6), c.scale) << c.width << " x " << c.height;
}

TEST(WindowLayout, CentresTheScaledPictureAndShrinksItBelowTheLcdSize) {
    struct Case {
        int width, height;
        PictureRect rect;
    };
    const Case cases[] = {
        {768, 384, {0, 0, 768, 384}},    // exactly six times
        {800, 400, {16, 8, 768, 384}},   // a border round the same scale
        {300, 200, {22, 36, 256, 128}},  // the smaller side chooses the scale
        {128, 64, {0, 0, 128, 64}},
        {64, 64, {0, 16, 64, 32}},   // narrower than the LCD: half size, whole picture
        {100, 20, {30, 0, 40, 20}},  // lower than it
        {1, 1, {0, 0, 1, 1}},
        {0, 0, {0, 0, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(picture_rect(c.width, c.height), c.rect) << c.width << " x " << c.height;
}

// The status bar below the picture: both scale as one block of 128 x 72, so the picture
// keeps its whole-number scale and the bar its eight rows of it.
TEST(WindowLayout, PutsTheStatusBarBelowThePicture) {
    struct Case {
        int width, height;
        WindowLayout layout;
    };
    const Case cases[] = {
        {768, 432, {{0, 0, 768, 384}, {0, 384, 768, 48}}},     // six times, as opened
        {800, 500, {{16, 34, 768, 384}, {16, 418, 768, 48}}},  // a border round it
        {768, 384, {{64, 12, 640, 320}, {64, 332, 640, 40}}},  // short for six: five
        {64, 36, {{0, 0, 64, 32}, {0, 32, 64, 4}}},            // below the size: shrunk
        {0, 0, {{0, 0, 0, 0}, {0, 0, 0, 0}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(window_layout(c.width, c.height), c.layout) << c.width << " x " << c.height;
}

}  // namespace
}  // namespace app
