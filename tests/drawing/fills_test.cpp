/*
 * Checks fills pixel by pixel against the dither table in phase_a, and boxes against the same area
 * drawn line by line on a second machine that starts from equal memory. Seeded random bytes under
 * the drawing make a missed pixel likely to show.
 */
#include "devlib/fills.h"

#include "devlib/lines.h"
#include "drawing_fixture.h"

namespace devlib::testing {
namespace {

class ScrFill : public DrawingTest {};

TEST_F(ScrFill, EveryCodeReadsBackEverywhereInPhaseA) {
    using Fill = void (*)(Device&);
    // The index is the code, so both ways of calling face the same expectation. Code 5 is left out
    // because its result depends on what was there before.
    const Fill fills[] = {scr_fill_c0, scr_fill_c1, scr_fill_c2, scr_fill_c3, scr_fill_c4};
    for (int code = 0; code <= 4; ++code) {
        for (bool by_fill : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "code " << code);
            scramble(uint32_t(code));
            auto outside = snapshot();
            if (by_fill) {
                fills[code](d);
            } else {
                scr_fill(d, uint16_t(code));
            }
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 128; ++x)
                    ASSERT_EQ(bits(x, y), phase_a(code, x, y)) << x << "," << y;
            expect_outside_back_planes_unchanged(outside);
        }
    }
}

TEST_F(ScrFill, MidGreyRowZeroHoldsOddPixelsOfAnEvenRow) {
    scr_fill(d, 2);
    // Offsets 1008 to 1023 are row 0, stored right to left. Code 2 sets plane 0 on the odd pixels
    // there, and with bit 7 as the leftmost pixel that makes 0x55.
    for (uint32_t off = 1008; off < 1024; ++off) EXPECT_EQ(plane_byte(0, off), 0x55) << off;
}

TEST_F(ScrFill, InvertTwiceRestoresAndHighCodesDoNothing) {
    scramble();
    auto before = snapshot();
    auto picture_before = picture();
    scr_fill(d, 5);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 128; ++x) ASSERT_EQ(bits(x, y), inverted(picture_before[y][x]));
    scr_fill_c5(d);
    EXPECT_EQ(snapshot(), before);
    scr_fill(d, 6);
    scr_fill(d, 0xFF);
    EXPECT_EQ(snapshot(), before);
}

class ScrBox : public DrawingTest {};

TEST_F(ScrBox, TallNarrowBoxesUseColumnRunsAndOthersRowRuns) {
    struct Case {
        int16_t x1, y1, x2, y2;
        bool columns;
    };
    // In these cases columns are expected when (y2 - y1) >> 2 is at least x2 - x1.
    const Case cases[] = {
        {10, 0, 10, 63, true},   // a single column always
        {10, 0, 30, 63, false},  // 63 >> 2 = 15 < 20
        {0, 0, 3, 12, true},     // 4 wide, 13 = 4 * 4 - 3 rows: 12 >> 2 = 3
        {0, 0, 3, 11, false},    // one row less
        {5, 7, 5, 7, true},      // one pixel
        {40, 20, 90, 22, false},
    };
    for (const Case& c : cases) {
        for (int16_t colour : {1, 3, 5}) {
            SCOPED_TRACE(::testing::Message() << c.x1 << "," << c.y1 << " to " << c.x2 << ","
                                              << c.y2 << " colour " << colour);
            scramble(uint32_t(c.x2 + c.y2));
            // Must run before scr_box, since it copies this machine's memory as the starting
            // point.
            auto expected = drawn_on_copy([&](Device& o) {
                if (c.columns) {
                    for (int x = c.x1; x <= c.x2; ++x)
                        scr_vline(o, int16_t(x), c.y1, c.y2, uint16_t(colour));
                } else {
                    for (int y = c.y1; y <= c.y2; ++y) scr_hline(o, c.x1, c.x2, int16_t(y), colour);
                }
            });
            scr_box(d, c.x1, c.y1, c.x2, c.y2, colour);
            EXPECT_EQ(snapshot(), expected);
        }
    }
}

TEST_F(ScrBox, RowRunsTakeTheLowByteSignExtendedColumnRunsTheLowByte) {
    scramble();
    auto before = picture();
    scr_box(d, 0, 0, 20, 1, 0x00FF);  // rows: -1 inverts
    EXPECT_EQ(bits(7, 1), inverted(before[1][7]));
    // Taken after the first box, whose inversion has already changed memory.
    auto outside = snapshot();
    scr_box(d, 0, 0, 0, 10, 0x00FF);  // a column: 255 draws nothing
    EXPECT_EQ(snapshot(), outside);
    scr_box(d, 0, 0, 0, 10, 0x0104);  // a column: low byte 4
    // Code 4 sets all three planes on odd and even pixels alike, so the pixel's position does not
    // matter.
    EXPECT_EQ(bits(0, 5), (Bits{1, 1, 1}));
}

}  // namespace
}  // namespace devlib::testing
