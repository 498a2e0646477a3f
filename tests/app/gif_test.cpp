// --gif: the frames of a run decode to the blended picture the screenshot keeps, at a
// whole-number scale, with delays a viewer shows as written.

#include <gif_lib.h>
#include <gtest/gtest.h>

#include "app/image/grey_picture.h"
#include "nimbaro_process.h"

namespace app {
namespace {

using testing_support::run_nimbaro;
using testing_support::scratch_folder;
using testing_support::write_text;

TEST(Gif, FramesAreTheBlendedPictureWithTheirDelays) {
    const std::string dir = scratch_folder("gif");
    // A grey box moving right: twenty different pictures, each shown for a while.
    write_text(dir + "/move.lua",
               "g.setcolor(1)\n"
               "for i = 1, 20 do\n"
               "  g.ligne(1, 1, 128, 64, 0, 0)\n"
               "  g.ligne(i * 5, 10, i * 5 + 20, 40, 4, 2)\n"
               "  __dev.show()\n"
               "  g.wait(5)\n"
               "end\n");
    const auto r = run_nimbaro("run " + dir + "/move.lua --display none --timeout 60000 --gif " +
                               dir + "/move.gif --gif-scale 3 --screenshot " + dir + "/last.png");
    ASSERT_EQ(r.status, 0) << r.err;

    int error = 0;
    GifFileType* gif = DGifOpenFileName((dir + "/move.gif").c_str(), &error);
    ASSERT_NE(gif, nullptr) << GifErrorString(error);
    ASSERT_EQ(DGifSlurp(gif), GIF_OK) << GifErrorString(gif->Error);
    EXPECT_EQ(gif->SWidth, 128 * 3);
    EXPECT_EQ(gif->SHeight, 64 * 3);
    EXPECT_GE(gif->ImageCount, 20);
    for (int f = 0; f < gif->ImageCount; ++f) {
        GraphicsControlBlock control;
        ASSERT_EQ(DGifSavedExtensionToGCB(gif, f, &control), GIF_OK) << f;
        EXPECT_GE(control.DelayTime, 2) << f;  // never a delay viewers would stretch
    }

    // The last frame, scaled down, is the screenshot: grey mode blended, not one plane.
    const auto last = read_picture(dir + "/last.png");
    ASSERT_TRUE(last.ok());
    const SavedImage& frame = gif->SavedImages[gif->ImageCount - 1];
    const ColorMapObject* palette =
        frame.ImageDesc.ColorMap ? frame.ImageDesc.ColorMap : gif->SColorMap;
    int greys = 0, differing = 0;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 128; ++x) {
            const int index = frame.RasterBits[(y * 3 + 1) * gif->SWidth + x * 3 + 2];
            const int level = palette->Colors[index].Red;
            const int expected = last->luminance[size_t(y * 128 + x)];
            if (level != expected) ++differing;
            if (level != 0 && level != 255) ++greys;
        }
    }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(greys, 100);
    DGifCloseFile(gif, &error);
}

// In mono mode a wait of 18 timer ticks is 18 / 18.2065 s: each line drawn stays that
// long in the GIF.
TEST(Gif, DelaysFollowVirtualTime) {
    const std::string dir = scratch_folder("gif-delays");
    write_text(dir + "/lines.lua",
               "for i = 1, 5 do\n  g.ligne(i * 10, 1, i * 10, 64)\n  g.wait(18)\nend\n");
    const auto r = run_nimbaro("run " + dir + "/lines.lua --display none --timeout 60000 --gif " +
                               dir + "/lines.gif");
    ASSERT_EQ(r.status, 0) << r.err;
    int error = 0;
    GifFileType* gif = DGifOpenFileName((dir + "/lines.gif").c_str(), &error);
    ASSERT_NE(gif, nullptr);
    ASSERT_EQ(DGifSlurp(gif), GIF_OK);
    ASSERT_EQ(gif->ImageCount, 5);
    for (int f = 0; f < 4; ++f) {
        GraphicsControlBlock control;
        ASSERT_EQ(DGifSavedExtensionToGCB(gif, f, &control), GIF_OK);
        EXPECT_NEAR(control.DelayTime, 99, 2) << f;
    }
    DGifCloseFile(gif, &error);
}

// A frame's delay is 16 bits: a picture left for twelve minutes is frames of at most
// 65535 hundredths that add up to its time, not a delay that wrapped round.
TEST(Gif, PictureLongerThanADelaySaysIsSeveralFrames) {
    const std::string dir = scratch_folder("gif-long");
    write_text(dir + "/still.lua", "g.ligne(1, 1, 40, 40)\nwhile true do g.wait(1000) end\n");
    const auto r = run_nimbaro("run " + dir + "/still.lua --display none --timeout 720000 --gif " +
                               dir + "/still.gif");
    ASSERT_EQ(r.status, 124) << r.err;
    int error = 0;
    GifFileType* gif = DGifOpenFileName((dir + "/still.gif").c_str(), &error);
    ASSERT_NE(gif, nullptr);
    ASSERT_EQ(DGifSlurp(gif), GIF_OK);
    ASSERT_EQ(gif->ImageCount, 2);
    int total = 0;
    for (int f = 0; f < gif->ImageCount; ++f) {
        GraphicsControlBlock control;
        ASSERT_EQ(DGifSavedExtensionToGCB(gif, f, &control), GIF_OK);
        total += control.DelayTime;
    }
    EXPECT_NEAR(total, 72000, 10);  // the first picture comes a tick or so in
    DGifCloseFile(gif, &error);
}

TEST(Gif, ScaleOutsideItsRangeIsRefused) {
    const auto r = run_nimbaro("run x.lua --gif out.gif --gif-scale 9");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("--gif-scale: a whole number 1..8"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace app
