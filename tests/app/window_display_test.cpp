// The window display under a virtual X server (xvfb-run): it opens, draws, paces the
// machine to real time and ends by --timeout like any other run.

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdlib>

#include "app/image/grey_picture.h"
#include "nimbaro_process.h"

namespace app {
namespace {

using testing_support::run_nimbaro;
using testing_support::scratch_folder;

TEST(WindowDisplay, RunsInRealTimeUnderAVirtualDisplay) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xvfb-run is not installed";
    const std::string dir = scratch_folder("window");
    const auto start = std::chrono::steady_clock::now();
    const auto r = run_nimbaro("run " NIMBARO_SOURCE_DIR
                               "/examples/cavelc.lua --display window --seed 1,2,3 "
                               "--timeout 1500 --screenshot " +
                                   dir + "/window.png",
                               testing_support::under_virtual_x_server(dir, "1024x768x24"));
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(r.status, 124) << r.err;
    // 1.5 s of virtual time take at least about as long in real time.
    EXPECT_GE(seconds, 1.3);
    const auto picture = read_picture(dir + "/window.png");
    ASSERT_TRUE(picture.ok());
    int grey = 0;
    for (uint8_t v : picture->luminance) grey += v != 0 && v != 255;
    EXPECT_GT(grey, 1000);
}

// On a screen too small for the usual scale the window opens at one that fits: on
// 320 x 200, twice the LCD's size and its status bar rather than 768 x 432.
TEST(WindowDisplay, OpensAtAScaleThatFitsASmallScreen) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0 ||
        std::system("command -v xwininfo >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xvfb-run or xwininfo is not installed";
    const std::string dir = scratch_folder("window-small-screen");
    const std::string command =
        testing_support::under_virtual_x_server(dir, "320x200x24") +
        " sh -c '" NIMBARO_EXE " run " NIMBARO_SOURCE_DIR
        "/examples/cavelc.lua --display window --timeout 3000 >/dev/null 2>&1 & sleep 1.5; "
        "xwininfo -root -tree > " +
        dir + "/tree; wait'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string tree = testing_support::read_text(dir + "/tree");
    const size_t window = tree.find("\"nimbaro");
    ASSERT_NE(window, std::string::npos) << tree;
    const std::string line = tree.substr(window, tree.find('\n', window) - window);
    EXPECT_NE(line.find(" 256x144+"), std::string::npos) << line;  // with the status bar
}

// The status bar below the picture: what the window shows, read back from the virtual
// X server. The bar is the dark band of the last eight LCD rows' height, with the
// light pixels of its text; the picture above it has none of the bar's colour.
TEST(WindowDisplay, ShowsTheStatusBarBelowThePicture) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0 ||
        std::string(NIMBARO_GRAB_WINDOW).empty())
        GTEST_SKIP() << "xvfb-run or the X11 headers are not installed";
    const std::string dir = scratch_folder("window-status-bar");
    const std::string command = testing_support::under_virtual_x_server(dir, "1024x768x24") +
                                " sh -c '" NIMBARO_EXE " run " NIMBARO_SOURCE_DIR
                                "/examples/cavelc.lua --display window --timeout 4000 >/dev/null "
                                "2>&1 & " NIMBARO_GRAB_WINDOW " \"nimbaro - VALDRUNE\" " +
                                dir + "/window.ppm; echo $? > " + dir + "/grabbed; wait'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    ASSERT_EQ(testing_support::read_text(dir + "/grabbed"), "0\n");
    const std::string ppm = testing_support::read_text(dir + "/window.ppm");
    const std::string header = "P6\n768 432\n255\n";  // six times 128 x (64 + 8)
    ASSERT_EQ(ppm.substr(0, header.size()), header);
    const auto pixel = [&](int x, int y) {
        const size_t at = header.size() + size_t((y * 768 + x) * 3);
        return std::array<int, 3>{uint8_t(ppm[at]), uint8_t(ppm[at + 1]), uint8_t(ppm[at + 2])};
    };
    const std::array<int, 3> ground{24, 26, 30}, text{210, 214, 200};
    int bar_ground = 0, bar_text = 0, picture_ground = 0;
    for (int y = 0; y < 432; ++y)
        for (int x = 0; x < 768; ++x) {
            const auto p = pixel(x, y);
            if (y >= 384) {
                bar_ground += p == ground;
                bar_text += p == text;
            } else {
                picture_ground += p == ground;
            }
        }
    EXPECT_GT(bar_ground, 768 * 48 * 3 / 4);
    EXPECT_GT(bar_text, 500);  // some thirty characters of text
    EXPECT_EQ(picture_ground, 0);
}

TEST(WindowDisplay, AskingForAWindowWithoutADisplayFails) {
    const auto r = run_nimbaro("run " NIMBARO_SOURCE_DIR "/examples/cavelc.lua --display window",
                               "env -u DISPLAY -u WAYLAND_DISPLAY");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("no display to open a window on"), std::string::npos) << r.err;
}

TEST(DefaultDisplay, IsNoneWithoutADisplayOrATerminal) {
    const std::string dir = scratch_folder("default-display");
    testing_support::write_text(dir + "/hello.lua", "g.print('headless')");
    // Standard input and output are files here, so neither window nor terminal.
    const auto r = run_nimbaro("run " + dir + "/hello.lua", "env -u DISPLAY -u WAYLAND_DISPLAY");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "execution:headless");
}

// The window library and its dependencies load only when a window is wanted: the
// dynamic loader's own record of the files it opened shows none of them, even with a
// display named.
TEST(DefaultDisplay, HeadlessRunsNeverLoadTheWindowLibrary) {
    const std::string dir = scratch_folder("no-window-library");
    testing_support::write_text(dir + "/hello.lua", "g.print('headless')");
    const auto r =
        run_nimbaro("run " + dir + "/hello.lua --display none", "LD_DEBUG=files DISPLAY=:99");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("libc.so"), std::string::npos) << "no record of the loader";
    EXPECT_EQ(r.err.find("libSDL2"), std::string::npos);
    EXPECT_EQ(r.err.find("libX11"), std::string::npos);
}

}  // namespace
}  // namespace app
