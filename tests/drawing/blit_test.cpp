/*
 * Checks scr_blit by drawing bitmaps over seeded random screen memory and comparing the three back
 * planes with a slow model that places pixels singly. The model edits a picture read before the
 * blit, so the order is scramble, read, model, blit, compare. Tests of a single rule use a
 * hand-cut bitmap, a whole-memory snapshot or a table of expected bits instead.
 */
#include "devlib/blit.h"

#include <random>

#include "drawing_fixture.h"

namespace devlib::testing {
namespace {

using Bytes = std::vector<uint8_t>;
using Picture = std::vector<std::vector<Bits>>;

// A plain per-pixel reading of the bitmap format, to hold the blitter against: every
// pixel of every strip is placed one by one and dropped when it is off the screen.
void model_blit(Picture& p, int16_t x, uint16_t y, const Bytes& bm) {
    if (bm.size() < 3) return;
    int col = int16_t(x - int8_t(bm[0]));
    // The difference is cut to eight bits and read as signed, so tops run from -128 to 127: y = 1
    // with origin 2 gives 255, which is row -1.
    int top = int8_t(uint8_t(y - bm[1]));
    int height = bm[2];
    if (height == 0 || top >= 64 || top + height <= 0) return;
    size_t pos = 3;
    while (pos < bm.size()) {
        int8_t w = int8_t(bm[pos++]);
        if (w == 0) return;
        bool wide = w > 8;
        size_t row_bytes = wide ? 6 : 3;
        int width = wide ? 16 : 8;
        // A strip past the right edge ends the drawing, as later ones lie further right. A wide
        // strip off the left must not return here, because the strip after it, 16 columns on, may
        // still be visible.
        if (col >= 128 || (!wide && col <= -8)) return;
        for (int r = 0; r < height; ++r) {
            // A strip cut short still draws its complete rows: with 10 bytes, 3 of header, 1 of
            // width and 6 of data, a wide strip draws row 0 and stops.
            if (pos + row_bytes * size_t(r + 1) > bm.size()) return;
            const uint8_t* row = &bm[pos + row_bytes * size_t(r)];
            for (int i = 0; i < width; ++i) {
                int a, b, k;
                if (wide) {
                    auto bit = [&](int word) {
                        // Words are stored low byte first and bit 15 is the leftmost pixel, so the
                        // second byte of a word covers the left 8 pixels.
                        uint16_t v = uint16_t(row[2 * word] | row[2 * word + 1] << 8);
                        return (v >> (15 - i)) & 1;
                    };
                    k = bit(0), a = bit(1), b = bit(2);
                } else {
                    a = (row[0] >> (7 - i)) & 1, b = (row[1] >> (7 - i)) & 1,
                    k = (row[2] >> (7 - i)) & 1;
                }
                int sx = col + i, sy = top + r;
                if ((a | b | k) && sx >= 0 && sx < 128 && sy >= 0 && sy < 64) {
                    // All three bits clear leaves the background alone, while k by itself passes
                    // the test above and clears all three planes.
                    p[sy][sx] = {(a | b) & !k, a, b};
                }
            }
        }
        if (!wide) return;
        pos += row_bytes * size_t(height);
        col += 16;
    }
}

// A bitmap of random pixels, about a quarter of them transparent.
Bytes random_bitmap(uint32_t seed, int8_t ox, uint8_t oy, uint8_t height,
                    std::vector<uint8_t> widths) {
    std::mt19937 rng(seed);
    Bytes bm{uint8_t(ox), oy, height};
    for (uint8_t w : widths) {
        bm.push_back(w);
        size_t n = (int8_t(w) > 8 ? 6u : 3u) * height;
        // The OR of two draws sets a bit with chance 3/4 and gives the same byte whichever call
        // runs first.
        for (size_t i = 0; i < n; ++i) bm.push_back(uint8_t(rng() | rng()));
    }
    bm.push_back(0);
    return bm;
}

class ScrBlit : public DrawingTest {
  protected:
    // The picture and the snapshot must both be taken before scr_blit runs. The picture covers the
    // three back planes, and the snapshot catches writes to the other watched bytes.
    void expect_drawn_like_model(int16_t x, uint16_t y, const Bytes& bm, uint32_t seed = 3) {
        scramble(seed);
        auto expected = picture();
        model_blit(expected, x, y, bm);
        auto outside = snapshot();
        scr_blit(d, x, y, bm);
        EXPECT_EQ(picture(), expected);
        expect_outside_back_planes_unchanged(outside);
    }
};

TEST_F(ScrBlit, ClippedAtEveryEdgeWithoutTouchingOffScreenBits) {
    // Two wide strips and a narrow one: 40 pixels by 20 rows.
    Bytes bm = random_bitmap(7, 0, 0, 20, {16, 9, 8});
    // At x = -33 both wide strips end left of the screen and the narrow one starts at -1; at -39
    // one column of it is left. y = 44 fits the 20 rows exactly, y = -19 leaves one row and -20
    // none.
    const int positions[][2] = {
        {30, 20},  {-1, 10},  {-7, 10},  {-8, 10},  {-15, 0}, {-16, 0}, {-17, 5}, {-33, 5},
        {-39, 5},  {120, 10}, {113, 30}, {100, 30}, {89, 30}, {127, 0}, {128, 0}, {60, -1},
        {60, -19}, {60, -20}, {60, 44},  {60, 50},  {60, 63}, {60, 64}, {-5, -5}, {121, 60},
    };
    for (auto [x, y] : positions) {
        SCOPED_TRACE(::testing::Message() << "at " << x << "," << y);
        expect_drawn_like_model(int16_t(x), uint16_t(y), bm, uint32_t(x * 64 + y));
    }
}

TEST_F(ScrBlit, OriginIsSubtractedWithYInEightBits) {
    Bytes bm = random_bitmap(9, -3, 2, 6, {8});
    expect_drawn_like_model(10, 10, bm);                               // drawn at 13, 8
    expect_drawn_like_model(10, 1, bm);                                // 1 - 2 = 255: row -1
    expect_drawn_like_model(0, 200, random_bitmap(4, 0, 0, 56, {8}));  // 200 is row -56
    // 60 rows from row -56 put the last four on screen rows 0 to 3, where 56 rows stop just above
    // the screen.
    expect_drawn_like_model(0, 200, random_bitmap(4, 0, 0, 60, {8}));
}

TEST_F(ScrBlit, YOf200IsMinus56) {
    Bytes bm = random_bitmap(5, 0, 0, 56, {12, 8});
    scramble();
    auto before = snapshot();
    scr_blit(d, 10, 200, bm);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(ScrBlit, ANarrowStripEndsTheDrawing) {
    Bytes narrow_then_wide = random_bitmap(11, 0, 0, 4, {8, 16});
    scramble();
    auto expected = picture();
    // Keeps 3 header bytes, the width byte and 4 rows of 3 bytes. Closed with a zero width, the
    // copy gives an expected picture that does not rest on the model's own stop after a narrow
    // strip.
    Bytes narrow_only(narrow_then_wide.begin(), narrow_then_wide.begin() + 3 + 1 + 12);
    narrow_only.push_back(0);
    model_blit(expected, 20, 20, narrow_only);
    scr_blit(d, 20, 20, narrow_then_wide);
    EXPECT_EQ(picture(), expected);
}

TEST_F(ScrBlit, WideStripsLeftOfTheScreenAreSkipped) {
    // The wide strip at -20 is skipped; the narrow one follows at -4.
    Bytes bm = random_bitmap(13, 0, 0, 5, {16, 8});
    scramble();
    auto expected = picture();
    Bytes narrow_only{0, 0, 5};
    narrow_only.insert(narrow_only.end(), bm.begin() + 3 + 1 + 30, bm.end());
    model_blit(expected, -4, 0, narrow_only);
    scr_blit(d, -20, 0, bm);
    EXPECT_EQ(picture(), expected);
}

TEST_F(ScrBlit, OnlyTheRangeOfTheWidthByteMatters) {
    struct Case {
        uint8_t w, same_as;
    };
    // Compared as a signed byte: 1..8 and 128..255 are narrow, 9..127 wide.
    const Case cases[] = {{1, 4}, {8, 4}, {128, 4}, {200, 4}, {255, 4}, {9, 16}, {127, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.w));
        Bytes bm = random_bitmap(c.w, 0, 0, 3, {c.w, 16});
        Bytes plain = bm;
        // Byte 3 is the first strip's width, so the two bitmaps differ in that byte alone, and the
        // repeated seed gives both the same background.
        plain[3] = c.same_as;
        scramble(c.w);
        scr_blit(d, 50, 30, plain);
        auto expected = snapshot();
        scramble(c.w);
        scr_blit(d, 50, 30, bm);
        EXPECT_EQ(snapshot(), expected);
        expect_drawn_like_model(50, 30, bm, c.w);
    }
}

TEST_F(ScrBlit, PixelBitsFollowTheABKTable) {
    struct Case {
        int a, b, k;
        Bits on_white, on_black;
    };
    const Case cases[] = {
        {0, 0, 0, {0, 0, 0}, {1, 1, 1}},  // transparent
        {1, 0, 0, {1, 1, 0}, {1, 1, 0}}, {0, 1, 0, {1, 0, 1}, {1, 0, 1}},
        {1, 1, 0, {1, 1, 1}, {1, 1, 1}}, {0, 0, 1, {0, 0, 0}, {0, 0, 0}},
        {1, 0, 1, {0, 1, 0}, {0, 1, 0}}, {0, 1, 1, {0, 0, 1}, {0, 0, 1}},
        {1, 1, 1, {0, 1, 1}, {0, 1, 1}},
    };
    for (const Case& c : cases) {
        for (bool wide : {false, true}) {
            SCOPED_TRACE(::testing::Message() << c.a << c.b << c.k << (wide ? " wide" : " narrow"));
            // One pixel set, on an odd and an even position (the bits are not dithered).
            // Pixels 0 and 1 of a narrow strip; pixels 0 and 8 of a wide one, whose words
            // hold the right 8 pixels in their first byte.
            uint8_t a = uint8_t(c.a << 7), b = uint8_t(c.b << 7), k = uint8_t(c.k << 7);
            Bytes bm =
                wide
                    ? Bytes{0, 0, 1, 16, k, k, a, a, b, b, 0}
                    : Bytes{
                          0, 0, 1, 8, uint8_t(a | a >> 1), uint8_t(b | b >> 1), uint8_t(k | k >> 1),
                          0};
            int second = wide ? 28 : 21;
            for (int background : {0, 1}) {
                Bits bg = background ? Bits{1, 1, 1} : Bits{0, 0, 0};
                // The previous bitmap is still on screen here, so the pixels are reset first.
                // Pixel 22 is transparent in both layouts and must keep the background.
                for (int x : {20, 21, 22, 28}) set_bits(x, 40, bg);
                scr_blit(d, 20, 40, bm);
                EXPECT_EQ(bits(20, 40), background ? c.on_black : c.on_white);
                EXPECT_EQ(bits(second, 40), bits(20, 40));
                EXPECT_EQ(bits(22, 40), bg);
            }
        }
    }
}

TEST_F(ScrBlit, EmptyAndShortBitmapsReadNothingBeyondTheirBytes) {
    Bytes full = random_bitmap(17, 0, 0, 6, {16, 8});
    for (size_t n = 0; n <= full.size(); ++n) {
        SCOPED_TRACE(n);
        // An exact-size copy, so a read past its end is caught by the sanitizers.
        Bytes cut(full.begin(), full.begin() + long(n));
        expect_drawn_like_model(40, 20, cut, uint32_t(n));
    }
    scramble();
    auto before = snapshot();
    scr_blit(d, 40, 20, Bytes{0, 0, 0, 8, 0xFF, 0xFF, 0, 0});  // H = 0
    scr_blit(d, 40, 20, {});
    EXPECT_EQ(snapshot(), before);
}

}  // namespace
}  // namespace devlib::testing
