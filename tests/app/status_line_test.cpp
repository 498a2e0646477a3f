// The status line's wording and packing, and the window's bar drawn from it.

#include <gtest/gtest.h>

#include "app/frontend/status_bar.h"
#include "app/frontend/status_line.h"

namespace app {
namespace {

StatusFigures sample() {
    StatusFigures f;
    f.memory_seen = true;
    f.memory_now = 12595;   // 12.3 KiB
    f.memory_peak = 14336;  // 14.0 KiB
    f.memory_limit_kb = 43;
    f.store_free = 20480;
    f.cpu_share = 0.354;
    f.grey_per_second = 29.6;
    f.speed = 1.0;
    return f;
}

TEST(StatusLine, NamesEveryFigure) {
    struct Case {
        const char* what;
        StatusFigures figures;
        std::string line;
    };
    StatusFigures before_any_script = sample();
    before_any_script.memory_seen = false;
    StatusFigures paused = sample();
    paused.paused = true;
    paused.speed = 0;
    StatusFigures fast = sample();
    fast.fast_forward = true;
    fast.speed = 412.7;
    const Case cases[] = {
        {"running", sample(), "mem 12.3K  max 14.0K/43K  store 20.0K  cpu 35%  grey 30/s  x1.00"},
        {"no script yet", before_any_script, "mem -  store 20.0K  cpu 35%  grey 30/s  x1.00"},
        {"paused", paused,
         "mem 12.3K  max 14.0K/43K  store 20.0K  cpu 35%  grey 30/s  x0.00  paused"},
        {"fast", fast, "mem 12.3K  max 14.0K/43K  store 20.0K  cpu 35%  grey 30/s  x413  fast"},
    };
    for (const Case& c : cases) {
        const auto lines = status_lines(c.figures, 200, 1);
        ASSERT_EQ(lines.size(), 1u) << c.what;
        EXPECT_EQ(lines[0], c.line) << c.what;
    }
}

TEST(StatusLine, PacksWholeFieldsIntoTheLinesGiven) {
    StatusFigures f = sample();
    f.paused = true;
    // Two lines of the window's bar: no field is split, nothing lost.
    const auto two = status_lines(f, 40, 2);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0], "mem 12.3K  max 14.0K/43K  store 20.0K");
    EXPECT_EQ(two[1], "cpu 35%  grey 30/s  x1.00  paused");
    // One narrow line: the end is cut, never the width passed.
    const auto one = status_lines(f, 30, 1);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0], "mem 12.3K  max 14.0K/43K  stor");
    EXPECT_TRUE(status_lines(f, 0, 1).empty());
    // Narrower than a field: each line still starts with one, cut.
    const auto tiny = status_lines(f, 5, 2);
    ASSERT_EQ(tiny.size(), 2u);
    EXPECT_EQ(tiny[0], "mem 1");
    EXPECT_EQ(tiny[1], "max 1");
}

TEST(StatusLine, TheStatsSummaryUsesTheSameFigures) {
    const std::string text = stats_summary(sample(), 2.5, 1.25);
    EXPECT_EQ(text,
              "nimbaro: stats: 2.50 s of device time in 1.250 s, 1.0 x real time\n"
              "  memory  12.3 KiB in use at the end, 14.0 KiB at most, of 43 KiB\n"
              "  store   20480 bytes free\n"
              "  cpu     35.4 % busy, the rest halted\n"
              "  grey    29.6 pictures a second\n");
}

// The bar's text is the device font's glyphs: "1" and "%" are where the characters go,
// light on the bar's dark ground, and a blank line leaves the ground alone.
TEST(StatusBar, DrawsTheTextWithTheDeviceFont) {
    const StatusBarPicture bar = draw_status_bar({"1%", ""});
    const auto lit = [&](int x, int y) {
        return bar.rgb[size_t((y * StatusBarPicture::WIDTH + x) * 3)] > 128;
    };
    // "1" (rows 0010 0110 0010 0010 0010) from x = 2, its top row at y = 2.
    EXPECT_TRUE(lit(2 + 2, 2));
    EXPECT_FALSE(lit(2 + 0, 2));
    EXPECT_TRUE(lit(2 + 1, 3));
    EXPECT_TRUE(lit(2 + 2, 6));
    // "%" next, five pixels on: its corners.
    EXPECT_TRUE(lit(7 + 0, 2));
    EXPECT_TRUE(lit(7 + 3, 2));
    EXPECT_TRUE(lit(7 + 3, 5));
    int lit_below = 0;
    for (int y = 8; y < StatusBarPicture::HEIGHT; ++y)
        for (int x = 0; x < StatusBarPicture::WIDTH; ++x) lit_below += lit(x, y);
    EXPECT_EQ(lit_below, 0);
}

}  // namespace
}  // namespace app
