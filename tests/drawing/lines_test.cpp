#include "devlib/lines.h"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <utility>

#include "devlib/fills.h"
#include "devlib/pixels.h"
#include "devlib/screen.h"
#include "drawing_fixture.h"

namespace devlib::testing {
namespace {

using VlineWriter = void (*)(Device&, int16_t, int16_t, int16_t);
const VlineWriter VLINE_WRITERS[] = {scr_vline_c0, scr_vline_c1, scr_vline_c2,
                                     scr_vline_c3, scr_vline_c4, scr_vline_c5};

class ScrVline : public DrawingTest {};

TEST_F(ScrVline, EveryCodeWritesPhaseBDownTheColumn) {
    struct Run {
        int x, y1, y2;
    };
    const Run runs[] = {{3, 10, 10}, {0, 0, 63}, {127, 5, 12}, {64, 31, 40}};
    for (int code = 0; code <= 5; ++code) {
        for (const Run& r : runs) {
            for (bool by_writer : {false, true}) {
                SCOPED_TRACE(::testing::Message() << "code " << code << " x " << r.x << " rows "
                                                  << r.y1 << ".." << r.y2);
                scramble(uint32_t(code * 100 + r.x));
                auto expected = picture();
                for (int y = r.y1; y <= r.y2; ++y) {
                    expected[y][r.x] =
                        code == 5 ? inverted(expected[y][r.x]) : phase_b(code, r.x, y);
                }
                auto outside = snapshot();
                if (by_writer) {
                    VLINE_WRITERS[code](d, int16_t(r.x), int16_t(r.y1), int16_t(r.y2));
                } else {
                    scr_vline(d, int16_t(r.x), int16_t(r.y1), int16_t(r.y2), uint16_t(code));
                }
                EXPECT_EQ(picture(), expected);
                expect_outside_back_planes_unchanged(outside);
            }
        }
    }
}

TEST_F(ScrVline, OnePixelRunIsPhaseB) {
    scr_vline(d, 3, 10, 10, 2);  // (3, 10) is odd: phase B gives it the even bits
    EXPECT_EQ(bits(3, 10), (Bits{0, 1, 0}));
}

TEST_F(ScrVline, CodesAboveFiveDrawNothing) {
    scramble();
    auto before = snapshot();
    scr_vline(d, 3, 0, 63, 6);
    scr_vline(d, 3, 0, 63, 255);
    EXPECT_EQ(snapshot(), before);
}

class ScrHline : public DrawingTest {};

// Where the run's pixels lie in the row; bytes between the two end bytes are whole.
struct HlineCase {
    int x1, x2;
    const char* shape;
};
const HlineCase HLINE_CASES[] = {
    {9, 12, "one byte, keeps x = 8 and 13..15"},
    {3, 3, "one pixel"},
    {0, 7, "one whole byte"},
    {6, 9, "two bytes"},
    {8, 23, "two whole bytes"},
    {5, 26, "three bytes"},
    {0, 127, "the whole row"},
    {1, 126, "the whole row less its end pixels"},
};

// The bits a run leaves on (x, y): phase A in the end bytes, phase B for codes 1 and 3
// in the bytes between.
Bits hline_bits(int code, int x1, int x2, int x, int y) {
    bool middle = x / 8 > x1 / 8 && x / 8 < x2 / 8;
    return (middle && (code == 1 || code == 3)) ? phase_b(code, x, y) : phase_a(code, x, y);
}

TEST_F(ScrHline, RunsKeepEveryPixelOutsideTheirEnds) {
    for (const HlineCase& c : HLINE_CASES) {
        for (int code = -3; code <= 5; ++code) {
            for (int y : {0, 5, 62}) {
                SCOPED_TRACE(::testing::Message() << c.shape << ", code " << code << ", row " << y);
                scramble(uint32_t(c.x1 * 64 + y));
                auto expected = picture();
                for (int x = c.x1; x <= c.x2; ++x) {
                    expected[y][x] = code == 5 || code < 0 ? inverted(expected[y][x])
                                                           : hline_bits(code, c.x1, c.x2, x, y);
                }
                auto outside = snapshot();
                scr_hline(d, int16_t(c.x1), int16_t(c.x2), int16_t(y), int16_t(code));
                EXPECT_EQ(picture(), expected);
                expect_outside_back_planes_unchanged(outside);
            }
        }
    }
}

TEST_F(ScrHline, LightGreyRowHasPhaseBBetweenItsEnds) {
    scr_hline(d, 0, 127, 5, 1);
    uint32_t row = 1023 - 16 * 5;
    for (uint32_t i = 0; i < 16; ++i) {
        bool end = i == 0 || i == 15;
        EXPECT_EQ(plane_byte(0, row - i), end ? 0xAA : 0x55) << i;
        EXPECT_EQ(plane_byte(1, row - i), 0x00) << i;
        EXPECT_EQ(plane_byte(2, row - i), end ? 0x55 : 0xAA) << i;
    }
    for (int x = 0; x < 128; ++x) EXPECT_EQ(scr_getpixel(d, int16_t(x), 5), 1) << x;
}

TEST_F(ScrHline, MiddleBytesOfDarkGreyArePhaseBAndOfMidGreyPhaseA) {
    scr_hline(d, 0, 127, 6, 3);  // even row: P = 0x55, Q = 0xAA
    EXPECT_EQ(plane_byte(0, 1023 - 96 - 7), 0xAA);
    EXPECT_EQ(plane_byte(1, 1023 - 96 - 7), 0xFF);
    EXPECT_EQ(plane_byte(2, 1023 - 96 - 7), 0x55);
    scr_hline(d, 0, 127, 6, 2);
    EXPECT_EQ(plane_byte(0, 1023 - 96 - 7), 0x55);
    EXPECT_EQ(plane_byte(1, 1023 - 96 - 7), 0xAA);
    EXPECT_EQ(plane_byte(2, 1023 - 96 - 7), 0x55);
}

TEST_F(ScrHline, CodesAboveFiveDrawNothing) {
    scramble();
    auto before = snapshot();
    for (int16_t colour : {6, 100, 32767}) scr_hline(d, 0, 127, 10, colour);
    EXPECT_EQ(snapshot(), before);
}

class ScrLine : public DrawingTest {
  protected:
    // The pixels of the picture that are not white.
    std::set<std::pair<int, int>> lit() {
        std::set<std::pair<int, int>> s;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 128; ++x)
                if (scr_getpixel(d, int16_t(x), int16_t(y)) != 0) s.insert({x, y});
        return s;
    }
};

TEST_F(ScrLine, PointsFollowTheErrorTermInEachDirection) {
    using Points = std::set<std::pair<int, int>>;
    struct Case {
        uint8_t x1, y1, x2, y2;
        Points points;
    };
    const Case cases[] = {
        {0, 0, 3, 1, {{0, 0}, {1, 0}, {2, 0}, {3, 1}}},
        {3, 1, 0, 0, {{3, 1}, {2, 1}, {1, 1}, {0, 0}}},
        {0, 0, 1, 3, {{0, 0}, {0, 1}, {0, 2}, {1, 3}}},
        {1, 3, 0, 0, {{1, 3}, {1, 2}, {1, 1}, {0, 0}}},
        {10, 10, 13, 13, {{10, 10}, {11, 11}, {12, 12}, {13, 13}}},
        {0, 63, 4, 61, {{0, 63}, {1, 63}, {2, 62}, {3, 62}, {4, 61}}},
        // Two-pixel diagonals, every direction: the second point is the end point.
        {1, 1, 2, 2, {{1, 1}, {2, 2}}},
        {2, 2, 1, 1, {{2, 2}, {1, 1}}},
        {1, 2, 2, 1, {{1, 2}, {2, 1}}},
        {2, 1, 1, 2, {{2, 1}, {1, 2}}},
        {0, 0, 2, 2, {{0, 0}, {1, 1}, {2, 2}}},
        {0, 0, 1, 2, {{0, 0}, {0, 1}, {1, 2}}},
        {0, 0, 2, 1, {{0, 0}, {1, 0}, {2, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << int(c.x1) << "," << int(c.y1) << " to " << int(c.x2) << "," << int(c.y2));
        scr_fill_c0(d);
        scr_line(d, c.x1, c.y1, c.x2, c.y2, 4);
        EXPECT_EQ(lit(), c.points);
    }
}

// In both modes every line ends on (x2, y2) and has max(dx, dy) + 1 points: all lines
// from a middle point to the 9 x 9 points around it.
TEST_F(ScrLine, EveryLineEndsOnItsEndPointInBothModes) {
    const int x1 = 60, y1 = 30;
    for (bool mono : {false, true}) {
        mode.mono = mono;
        for (int x2 = x1 - 4; x2 <= x1 + 4; ++x2) {
            for (int y2 = y1 - 4; y2 <= y1 + 4; ++y2) {
                SCOPED_TRACE(::testing::Message()
                             << (mono ? "mono" : "grey") << " to " << x2 << "," << y2);
                std::set<std::pair<int, int>> points;
                if (mono) {
                    scr_clearpage(d, 1);
                    scr_line(d, x1, y1, uint8_t(x2), uint8_t(y2), 1);
                    for (int y = 0; y < 64; ++y)
                        for (int x = 0; x < 128; ++x)
                            if (mono_getpixel(d, int16_t(x), int16_t(y), 1)) points.insert({x, y});
                } else {
                    scr_fill_c0(d);
                    scr_line(d, x1, y1, uint8_t(x2), uint8_t(y2), 4);
                    points = lit();
                }
                EXPECT_EQ(points.count({x2, y2}), 1u);
                EXPECT_EQ(points.count({x1, y1}), 1u);
                EXPECT_EQ(points.size(),
                          size_t(std::max(std::abs(x2 - x1), std::abs(y2 - y1)) + 1));
            }
        }
    }
}

// A horizontal grey line hands its colour byte to the row run as a signed word, so
// 128..255 invert like 5; a vertical or sloped one takes the byte as a code, and draws
// nothing for anything above 5.
TEST_F(ScrLine, GreyHorizontalLinesInvertForColours128To255) {
    struct Case {
        uint8_t colour;
        bool inverts;
    };
    const Case cases[] = {{5, true},  {128, true},  {200, true}, {255, true},
                          {6, false}, {100, false}, {127, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.colour));
        scramble(c.colour);
        auto expected = picture();
        if (c.inverts) {
            for (int x = 3; x <= 40; ++x) expected[7][x] = inverted(expected[7][x]);
        }
        auto outside = snapshot();
        scr_line(d, 40, 7, 3, 7, c.colour);
        EXPECT_EQ(picture(), expected);
        expect_outside_back_planes_unchanged(outside);

        const auto before = snapshot();
        scr_line(d, 9, 2, 9, 50, c.colour);
        scr_line(d, 0, 0, 30, 20, c.colour);
        if (c.colour > 5) {
            EXPECT_EQ(snapshot(), before) << "vertical and sloped lines";
        }
    }
}

TEST_F(ScrLine, GreyVerticalAndHorizontalLinesAreRuns) {
    // A single point and a vertical line go through the column run (phase B)...
    scr_line(d, 0, 0, 0, 0, 1);
    EXPECT_EQ(bits(0, 0), phase_b(1, 0, 0));
    scr_line(d, 20, 30, 20, 10, 1);
    for (int y = 10; y <= 30; ++y) EXPECT_EQ(bits(20, y), phase_b(1, 20, y)) << y;
    // ...a horizontal one, in either direction, through the row run (phase B between ends).
    scr_line(d, 100, 40, 0, 40, 1);
    for (int x = 0; x <= 100; ++x) EXPECT_EQ(bits(x, 40), hline_bits(1, 0, 100, x, 40)) << x;
}

TEST_F(ScrLine, MonoModePlotsEveryPointIntoThePageGivenAsColour) {
    mode.mono = 1;
    auto before = snapshot();
    scr_line(d, 0, 0, 10, 0, 1);
    for (int x = 0; x <= 10; ++x) EXPECT_EQ(mono_getpixel(d, int16_t(x), 0, 1), 1) << x;
    EXPECT_EQ(mono_getpixel(d, 11, 0, 1), 0);
    auto after = snapshot();
    // Page 1 holds x = 0..7 of row 0 in byte 1023 and x = 8..10 in byte 959.
    EXPECT_EQ(after[page_linear(1) + 1023 - WATCHED_START], 0xFF);
    EXPECT_EQ(after[page_linear(1) + 959 - WATCHED_START], 0xE0);
    after[page_linear(1) + 1023 - WATCHED_START] = 0;
    after[page_linear(1) + 959 - WATCHED_START] = 0;
    EXPECT_EQ(after, before) << "nothing but those two bytes of page 1";
}

}  // namespace
}  // namespace devlib::testing

namespace devlib::testing {
namespace {

// Callers keep coordinates on the screen; when one does not, the grey routines still
// write only within a 16-bit offset of the back planes, never past device memory.
class WildCoordinates : public DrawingTest {};

TEST_F(WildCoordinates, GreyWritesStayWithinSixtyFourKibibytesOfTheBackPlanes) {
    const int16_t wild[] = {-32768, -129, -1, 128, 200, 32767};
    std::vector<uint8_t> before(mem().all().begin(), mem().all().end());
    for (int16_t a : wild) {
        for (int16_t b : wild) {
            scr_pixel(d, a, b, 4);
            scr_vline(d, a, b, int16_t(b + 300), 2);
            scr_vline(d, a, int16_t(-32768), int16_t(32767), 5);
            scr_hline(d, a, b, a, 1);
            scr_hline(d, int16_t(-32768), int16_t(32767), b, -1);
            scr_hline(d, 0, b, a, 3);
        }
    }
    const uint32_t reach_end = back_plane(2) + 0x10000;
    for (uint32_t addr = 0; addr < platform::ADDRESS_SPACE_BYTES; ++addr) {
        if (addr >= BACK_PLANE0 && addr < reach_end) continue;
        ASSERT_EQ(mem().read8(addr), before[addr]) << std::hex << addr;
    }
}

}  // namespace
}  // namespace devlib::testing
