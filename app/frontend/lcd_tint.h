#pragma once
// The colour a pixel of the LCD shows on a screen: shade() gives how deep its ink looks at
// the LCD's contrast, and the panel's paper and ink tint give the colour between them.
// Every display that paints the LCD in colour (the window, the web page) uses this.

#include <array>
#include <cstdint>

#include "app/frontend/shade.h"

namespace app {

constexpr std::array<int, 3> LCD_PAPER_RGB{200, 208, 190};
constexpr std::array<int, 3> LCD_INK_RGB{20, 26, 30};

// Red, green, blue of a pixel of darkness 0 (clear) .. 255 (dark).
constexpr std::array<uint8_t, 3> lcd_tint(uint8_t darkness, uint8_t contrast_level) {
    // How far from paper towards ink this pixel looks.
    const int depth = PAPER_LUMINANCE - shade(darkness, contrast_level);
    const int span = PAPER_LUMINANCE - DEEPEST_INK_LUMINANCE;
    std::array<uint8_t, 3> rgb{};
    for (size_t c = 0; c < 3; ++c)
        rgb[c] = uint8_t(LCD_PAPER_RGB[c] - (LCD_PAPER_RGB[c] - LCD_INK_RGB[c]) * depth / span);
    return rgb;
}

static_assert(lcd_tint(0, 12)[1] == LCD_PAPER_RGB[1]);
static_assert(lcd_tint(255, 21)[0] == LCD_INK_RGB[0]);

}  // namespace app
