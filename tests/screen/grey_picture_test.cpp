// What the eye sees of grey mode: a picture with five vertical bands of colour codes
// 0..4, built from the plane patterns, shows five grey levels from white to black.

#include <array>

#include "devlib/screen.h"
#include "tests/screen/device_fixture.h"

namespace devlib::test {
namespace {

struct PlaneBits {
    uint8_t p0, p1, p2;
};
struct ColourPattern {
    PlaneBits odd, even;  // a pixel is odd when (x & 1) differs from (y & 1)
};
constexpr std::array<ColourPattern, 5> COLOURS = {{
    {{0, 0, 0}, {0, 0, 0}},  // 0 white
    {{1, 0, 0}, {0, 0, 1}},  // 1 light grey
    {{1, 0, 1}, {0, 1, 0}},  // 2 mid grey
    {{1, 1, 0}, {0, 1, 1}},  // 3 dark grey
    {{1, 1, 1}, {1, 1, 1}},  // 4 black
}};

constexpr int BAND_WIDTH = 24;  // five bands of 24 columns, 8 white columns to the right

std::array<uint8_t, GREY_PICTURE_BYTES> five_bands() {
    std::array<uint8_t, GREY_PICTURE_BYTES> picture{};
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 5 * BAND_WIDTH; ++x) {
            const ColourPattern& c = COLOURS[size_t(x / BAND_WIDTH)];
            const PlaneBits bits = ((x & 1) != (y & 1)) ? c.odd : c.even;
            const size_t byte = 1023 - size_t(16 * y + x / 8);
            const auto mask = uint8_t(0x80 >> (x & 7));
            if (bits.p0) picture[byte] |= mask;
            if (bits.p1) picture[PAGE_BYTES + byte] |= mask;
            if (bits.p2) picture[2 * PAGE_BYTES + byte] |= mask;
        }
    }
    return picture;
}

double band_darkness(const platform::LcdImage& image, int band) {
    double sum = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = band * BAND_WIDTH; x < (band + 1) * BAND_WIDTH; ++x)
            sum += image[size_t(y * 128 + x)];
    return sum / (64.0 * BAND_WIDTH * 255.0);
}

TEST(GreyPicture, FiveBandsBlendIntoFiveGreyLevelsInOrder) {
    Rig rig;
    Device d = rig.device();
    scr_setmode(d, 1);
    scr_load(d, five_bands());
    scr_refresh(d);
    while (rig.machine->frame_interrupts() < 3) rig.machine->hlt();

    const platform::LcdImage blended = rig.machine->lcd().render_blended();
    const double expected[] = {0.0, 0.25, 0.5, 0.75, 1.0};
    for (int band = 0; band < 5; ++band)
        EXPECT_NEAR(band_darkness(blended, band), expected[band], 0.01) << "band " << band;

    // A single frame shows only plane 0 or plane 1: codes 1 and 2 look alike there.
    const platform::LcdImage frame = rig.machine->lcd().render_current();
    EXPECT_NEAR(band_darkness(frame, 1), band_darkness(frame, 2), 0.01);
}

TEST(GreyPicture, PlaneTwoAloneChangesNothingShown) {
    Rig rig;
    Device d = rig.device();
    scr_setmode(d, 1);
    rig.mem().fill(back_plane(2), PAGE_BYTES, 0xFF);
    scr_refresh(d);
    while (rig.machine->frame_interrupts() < 3) rig.machine->hlt();
    const platform::LcdImage blended = rig.machine->lcd().render_blended();
    for (int band = 0; band < 5; ++band) EXPECT_EQ(band_darkness(blended, band), 0.0);
}

}  // namespace
}  // namespace devlib::test
