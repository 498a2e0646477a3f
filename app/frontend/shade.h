#pragma once
// How a pixel of the LCD looks to the eye: paper where the pixel is clear, ink where it
// is dark, and the ink's depth set by the LCD contrast level (the interpreter runs at
// level 12, grey mode at 20 or 21, which show full black).

#include <cstdint>

namespace app {

constexpr uint8_t PAPER_LUMINANCE = 232;
constexpr uint8_t DEEPEST_INK_LUMINANCE = 16;

// Luminance 0 black .. 255 white of a pixel of darkness 0 (clear) .. 255 (dark).
constexpr uint8_t shade(uint8_t darkness, uint8_t contrast_level) {
    // Level 20 and above give the deepest ink; every level below it takes 3.5 % away.
    const int strength_pct = contrast_level >= 20 ? 100 : 30 + contrast_level * 35 / 10;
    const int ink =
        PAPER_LUMINANCE - (PAPER_LUMINANCE - DEEPEST_INK_LUMINANCE) * strength_pct / 100;
    return uint8_t(PAPER_LUMINANCE - (PAPER_LUMINANCE - ink) * darkness / 255);
}

static_assert(shade(0, 12) == PAPER_LUMINANCE);
static_assert(shade(255, 21) == DEEPEST_INK_LUMINANCE);

}  // namespace app
