#pragma once
// The window's status bar as a picture: the status line's text in two lines, drawn with
// the device's own 5-pixel font (capitals, digits and signs; lower case is drawn in
// capitals, a few signs it lacks come from a small table here), light on dark. It is
// twice the LCD's width and sits below the picture at half the picture's scale, so its
// pixels are as fine as the LCD's own half pixels.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/lcd/lcd.h"

namespace app {

struct StatusBarPicture {
    static constexpr int WIDTH = 2 * platform::LCD_WIDTH;
    static constexpr int HEIGHT = 16;
    static constexpr int LINES = 2;
    static constexpr int COLUMNS = (WIDTH - 4) / 5;  // characters on a line
    // Below the picture the bar takes this many of the LCD's rows (at the picture's scale).
    static constexpr int LCD_ROWS = HEIGHT / 2;

    std::vector<uint8_t> rgb = std::vector<uint8_t>(size_t(WIDTH * HEIGHT * 3));
};

StatusBarPicture draw_status_bar(const std::vector<std::string>& lines);

}  // namespace app
