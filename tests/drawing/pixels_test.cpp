/*
 * Checks the drawing and reading of single pixels in both screen formats: grey pixels, whose three
 * bits lie in three back planes, and mono pixels, which are one bit in a page. The grey tests
 * mostly work out the expected picture from the dither phase and compare it with the result, while
 * the mono tests look at page bytes directly. The last test covers scr_plot, where the mono flag
 * decides which format is written and what the last argument means.
 */
#include "devlib/pixels.h"

#include "drawing_fixture.h"

namespace devlib::testing {
namespace {

using PixelWriter = void (*)(Device&, int16_t, int16_t);

// The bits are listed in the order plane 0, plane 1, plane 2. A position is odd when x and y
// differ in parity.
struct PixelCase {
    uint8_t code;
    PixelWriter writer;
    Bits odd, even;
};

// Phase A of the dither table, as each per-colour writer must produce it.
const PixelCase PIXEL_CASES[] = {
    {0, scr_pixel_c0, {0, 0, 0}, {0, 0, 0}}, {1, scr_pixel_c1, {1, 0, 0}, {0, 0, 1}},
    {2, scr_pixel_c2, {1, 0, 1}, {0, 1, 0}}, {3, scr_pixel_c3, {1, 1, 0}, {0, 1, 1}},
    {4, scr_pixel_c4, {1, 1, 1}, {1, 1, 1}},
};

// Odd and even positions in every parity of x and y and of x & 7.
const int POSITIONS[][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {6, 9}, {7, 9}, {126, 63}, {127, 63}};

class ScrPixel : public DrawingTest {};

// Each code is drawn both through scr_pixel and through its own writer, and the two must agree
// with the same table row.
TEST_F(ScrPixel, EveryCodeWritesItsPhaseABitsAndNothingElse) {
    for (const PixelCase& c : PIXEL_CASES) {
        for (auto [x, y] : POSITIONS) {
            for (int background : {0, 1}) {
                for (bool by_writer : {false, true}) {
                    SCOPED_TRACE(::testing::Message()
                                 << "code " << int(c.code) << " at " << x << "," << y << " on "
                                 << background << (by_writer ? " by writer" : ""));
                    scramble(uint32_t(x + 7 * y));
                    // Starting from all ones as well as all zeros shows that a writer both sets
                    // and clears bits. One that only ORed its bits in would pass on the zero
                    // background and fail on the other.
                    set_bits(x, y, background ? Bits{1, 1, 1} : Bits{0, 0, 0});
                    auto before = picture();
                    auto outside = snapshot();
                    if (by_writer) {
                        c.writer(d, int16_t(x), int16_t(y));
                    } else {
                        scr_pixel(d, int16_t(x), int16_t(y), c.code);
                    }
                    // For example (6, 9) has an even x and an odd y, so it is odd, while (7, 9) is
                    // even.
                    bool odd = (x & 1) != (y & 1);
                    before[y][x] = odd ? c.odd : c.even;
                    EXPECT_EQ(picture(), before);
                    expect_outside_back_planes_unchanged(outside);
                }
            }
        }
    }
}

// Rows are 16 bytes long and stored backwards from byte 1023, with the leftmost pixel of a byte in
// bit 7. So (0, 0) is mask 0x80 and (1, 0) is mask 0x40 of byte 1023, and (127, 63) is bit 0 of
// byte 1023 - 16 * 63 - 15 = 0. The exact byte values need planes that start out zero, hence no
// scramble here.
TEST_F(ScrPixel, TopLeftPixelsLandInTheLastByte) {
    scr_pixel(d, 0, 0, 1);  // even: plane 2
    scr_pixel(d, 1, 0, 1);  // odd: plane 0
    EXPECT_EQ(plane_byte(0, 1023), 0x40);
    EXPECT_EQ(plane_byte(1, 1023), 0x00);
    EXPECT_EQ(plane_byte(2, 1023), 0x80);
    scr_pixel(d, 127, 63, 4);
    EXPECT_EQ(plane_byte(0, 0), 0x01);
}

TEST_F(ScrPixel, InvertFlipsAllThreeBitsAndTwiceRestores) {
    scramble();
    Bits was = bits(37, 20);
    // The first inversion goes through the dispatcher and the second through the writer itself, so
    // the pixel is restored only if both do the same.
    scr_pixel(d, 37, 20, 5);
    EXPECT_EQ(bits(37, 20), (Bits{!was.p0, !was.p1, !was.p2}));
    scr_pixel_c5(d, 37, 20);
    EXPECT_EQ(bits(37, 20), was);
}

TEST_F(ScrPixel, CodesAboveFiveDrawNothingAndOnlyTheLowByteCounts) {
    scramble();
    auto before = snapshot();
    for (uint16_t colour : {6, 7, 100, 255}) scr_pixel(d, 10, 10, colour);
    EXPECT_EQ(snapshot(), before);
    // The low byte of 0x0104 is 4, so this draws black although the whole word is above 5.
    scr_pixel(d, 10, 10, 0x0104);
    EXPECT_EQ(bits(10, 10), (Bits{1, 1, 1}));
}

TEST_F(ScrPixel, GetpixelReadsBackEveryCodeAtEveryPosition) {
    for (uint8_t code = 0; code <= 4; ++code) {
        scramble(code);
        // The whole screen is filled before anything is read back, so a write that disturbed a
        // neighbour drawn earlier would show up too.
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 128; ++x) scr_pixel(d, int16_t(x), int16_t(y), code);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 128; ++x)
                ASSERT_EQ(scr_getpixel(d, int16_t(x), int16_t(y)), code) << x << "," << y;
    }
}

class MonoPixel : public DrawingTest {
  protected:
    uint8_t page_byte(int page, uint32_t offset) { return mem().read8(page_linear(page) + offset); }
};

// The byte offset is 1023 - 64 * (x / 8) - y and the mask is 0x80 >> (x & 7). For (9, 62) that
// gives 1023 - 64 - 62 = 897 and 0x40. Unlike in the grey planes, the next byte down in memory is
// the next row, not the next eight columns.
TEST_F(MonoPixel, ColumnMajorLayoutStoredFromTheEnd) {
    struct Case {
        int x, y, page;
        uint32_t offset;
        uint8_t mask;
    };
    const Case cases[] = {
        {0, 0, 0, 1023, 0x80}, {7, 0, 0, 1023, 0x01}, {127, 63, 0, 0, 0x01},
        {120, 0, 0, 63, 0x80}, {9, 62, 3, 897, 0x40}, {64, 32, 6, 479, 0x80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << "," << c.y << " page " << c.page);
        scramble(uint32_t(c.x));
        mono_setpixel(d, int16_t(c.x), int16_t(c.y), uint16_t(c.page), 1);
        EXPECT_EQ(page_byte(c.page, c.offset) & c.mask, c.mask);
        EXPECT_EQ(mono_getpixel(d, int16_t(c.x), int16_t(c.y), uint16_t(c.page)), 1);
        auto before = snapshot();
        mono_setpixel(d, int16_t(c.x), int16_t(c.y), uint16_t(c.page), 0);
        EXPECT_EQ(page_byte(c.page, c.offset) & c.mask, 0);
        EXPECT_EQ(mono_getpixel(d, int16_t(c.x), int16_t(c.y), uint16_t(c.page)), 0);
        auto after = snapshot();
        // The snapshot before was taken with the pixel set, so putting the bit back must make both
        // equal. Subtracting WATCHED_START turns a device address into an index into the snapshot.
        after[page_linear(c.page) + c.offset - WATCHED_START] |= c.mask;
        EXPECT_EQ(after, before) << "only the pixel's bit changes";
    }
}

TEST_F(MonoPixel, ValueIsRotatedIntoTheByteByTheBitNumber) {
    // x = 0 is bit 7: the value 3 rotated left by 7 is 0x81, so it also sets bit 0 (x = 7).
    mono_setpixel(d, 0, 0, 0, 3);
    EXPECT_EQ(page_byte(0, 1023), 0x81);
    // x = 7 is bit 0: value 2 leaves the pixel clear and ORs in bit 1 (x = 6).
    mem().write8(page_linear(0) + 1023, 0xFF);
    // Bit 0 is cleared first, then 2 is ORed in, which finds bit 1 already set: 0xFF becomes 0xFE.
    mono_setpixel(d, 7, 0, 0, 2);
    EXPECT_EQ(page_byte(0, 1023), 0xFE);
}

TEST_F(MonoPixel, PlotFollowsTheMonoFlag) {
    mode.mono = 1;
    // In mono mode the last argument is a page number and the pixel is set; in grey mode it is a
    // colour code. The grey pixel must therefore still read 0 after this call.
    scr_plot(d, 5, 5, 3);  // page 3
    EXPECT_EQ(mono_getpixel(d, 5, 5, 3), 1);
    EXPECT_EQ(mono_getpixel(d, 5, 5, 0), 0);
    EXPECT_EQ(scr_getpixel(d, 5, 5), 0);
    mode.mono = 0;
    scr_plot(d, 5, 5, 2);
    EXPECT_EQ(scr_getpixel(d, 5, 5), 2);
}

}  // namespace
}  // namespace devlib::testing
