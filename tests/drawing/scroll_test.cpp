/*
 * Checks that whole-screen moves put each pixel in the right place. The expected picture comes
 * from moved(), a plain wrapping copy; the rotations must match it as it stands, while the scrolls
 * must also repaint the columns or rows they uncover. Multiples of eight and mono mode must change
 * nothing.
 */
#include "devlib/scroll.h"

#include "drawing_fixture.h"

namespace devlib::testing {
namespace {

class Scroll : public DrawingTest {};

using Picture = std::vector<std::vector<Bits>>;

// The picture with every pixel taken from (x + dx, y + dy), wrapping round.
Picture moved(const Picture& p, int dx, int dy) {
    // The offsets say where a pixel comes from, not where it goes. The remainder is taken twice
    // because % keeps the sign in C++: x = 0 with dx = -3 gives -3, then 125.
    Picture out = p;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 128; ++x)
            out[y][x] = p[((y + dy) % 64 + 64) % 64][((x + dx) % 128 + 128) % 128];
    return out;
}

TEST_F(Scroll, RotationsAndRowMovesWrapRound) {
    // A move to the left takes each pixel from its right, so rotleft has a dx of +1 per step;
    // likewise rowsdown takes from the row above and has -1.
    struct Op {
        const char* name;
        void (*run)(Device&, uint16_t);
        int dx_per_k, dy_per_k;
    };
    const Op ops[] = {
        {"rotleft", scr_rotleft, 1, 0},
        {"rotright", scr_rotright, -1, 0},
        {"rowsdown", scr_rowsdown, 0, -1},
        {"rowsup", scr_rowsup, 0, 1},
    };
    for (const Op& op : ops) {
        for (int k = 0; k <= 7; ++k) {
            SCOPED_TRACE(::testing::Message() << op.name << " " << k);
            scramble(uint32_t(k));
            auto expected = moved(picture(), op.dx_per_k * k, op.dy_per_k * k);
            auto outside = snapshot();
            op.run(d, uint16_t(k));
            EXPECT_EQ(picture(), expected);
            expect_outside_back_planes_unchanged(outside);
        }
    }
}

TEST_F(Scroll, OneBlackPixelRotatesAcrossTheLeftEdgeAndBack) {
    set_bits(1, 5, {1, 1, 1});
    scr_rotleft(d, 3);
    // Column 1 moved left by 3 is -2, which wraps to 126.
    EXPECT_EQ(bits(126, 5), (Bits{1, 1, 1}));
    EXPECT_EQ(bits(1, 5), (Bits{0, 0, 0}));
    scr_rotright(d, 3);
    EXPECT_EQ(bits(1, 5), (Bits{1, 1, 1}));
    EXPECT_EQ(bits(126, 5), (Bits{0, 0, 0}));
}

TEST_F(Scroll, ScrollsMoveByTheLowThreeBitsAndPaintTheUncoveredEdge) {
    // A positive n moves right or down. The step is the low three bits of the size of n, not of
    // its two's complement: -3 moves by 3, 9 by 1 and -12 by 4. Colours above 5 paint nothing, so
    // the pixels that wrapped round stay visible and the edge is given as -1.
    struct Case {
        bool vertical;
        int8_t n;
        uint8_t colour;
        int dx, dy;              // where each pixel comes from
        int edge_from, edge_to;  // columns or rows painted, -1: none
    };
    const Case cases[] = {
        {false, -1, 0, 1, 0, 127, 127}, {false, -3, 4, 3, 0, 125, 127},
        {false, 2, 1, -2, 0, 0, 1},     {false, 9, 0, -1, 0, 0, 0},
        {false, -7, 100, 7, 0, -1, -1}, {false, 3, 6, -3, 0, -1, -1},
        {true, 2, 100, 0, -2, -1, -1},  {true, 2, 4, 0, -2, 0, 1},
        {true, -1, 2, 0, 1, 63, 63},    {true, -12, 3, 0, 4, 60, 63},
        {true, 7, 5, 0, -7, 0, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.vertical ? "scrolly " : "scrollx ") << int(c.n)
                                          << " colour " << int(c.colour));
        scramble(uint32_t(c.n + 50));
        // The edge is painted over a full rotation, so this must come first: colour 5 inverts the
        // pixels that have just wrapped in.
        auto expected = moved(picture(), c.dx, c.dy);
        for (int e = c.edge_from; e >= 0 && e <= c.edge_to; ++e) {
            for (int i = 0; i < (c.vertical ? 128 : 64); ++i) {
                int x = c.vertical ? i : e, y = c.vertical ? e : i;
                Bits& b = expected[y][x];
                // Columns are painted by column runs (phase B), rows by full-width row runs.
                if (c.colour == 5) {
                    b = inverted(b);
                } else if (c.vertical) {
                    // Bytes 1 to 14 of the row, x = 8 to 119, lie between the end bytes of a
                    // full-width run. There codes 1 and 3 take phase B; the end bytes keep phase
                    // A.
                    bool middle = x >= 8 && x < 120;
                    b = middle && (c.colour == 1 || c.colour == 3) ? phase_b(c.colour, x, y)
                                                                   : phase_a(c.colour, x, y);
                } else {
                    b = phase_b(c.colour, x, y);
                }
            }
        }
        if (c.vertical) {
            scr_scrolly(d, c.n, c.colour);
        } else {
            scr_scrollx(d, c.n, c.colour);
        }
        EXPECT_EQ(picture(), expected);
    }
}

TEST_F(Scroll, MultiplesOfEightAndMonoModeLeaveMemoryAlone) {
    scramble();
    auto before = snapshot();
    // Colour 0 would blank an edge of the scrambled picture, so this also shows that a step of
    // zero paints nothing.
    for (int8_t n : {0, 8, -8, 16, -128}) {
        scr_scrollx(d, n, 0);
        scr_scrolly(d, n, 0);
    }
    mode.mono = 1;
    // None of these is a multiple of eight, so only the mono flag can be what stops the scroll.
    for (int8_t n : {1, -1, 7, -3}) {
        scr_scrollx(d, n, 0);
        scr_scrolly(d, n, 4);
    }
    EXPECT_EQ(snapshot(), before);
}

}  // namespace
}  // namespace devlib::testing
