#include "app/frontend/window_layout.h"

#include <algorithm>
#include <cmath>

#include "platform/lcd/lcd.h"

namespace app {

namespace {
// A tenth of the screen is left for the window's title bar and frame, which the size
// asked for does not include.
constexpr int FRAME_ALLOWANCE_PERCENT = 10;
}  // namespace

int opening_scale(int screen_width, int screen_height, int largest) {
    const int room_w = screen_width * (100 - FRAME_ALLOWANCE_PERCENT) / 100;
    const int room_h = screen_height * (100 - FRAME_ALLOWANCE_PERCENT) / 100;
    const int fits = std::min(room_w / platform::LCD_WIDTH, room_h / platform::LCD_HEIGHT);
    return std::clamp(fits, 1, std::max(largest, 1));
}

PictureRect picture_rect(int window_width, int window_height) {
    PictureRect r;
    if (window_width <= 0 || window_height <= 0) return r;
    if (window_width >= platform::LCD_WIDTH && window_height >= platform::LCD_HEIGHT) {
        const int scale =
            std::min(window_width / platform::LCD_WIDTH, window_height / platform::LCD_HEIGHT);
        r.width = platform::LCD_WIDTH * scale;
        r.height = platform::LCD_HEIGHT * scale;
    } else {
        const double scale = std::min(double(window_width) / platform::LCD_WIDTH,
                                      double(window_height) / platform::LCD_HEIGHT);
        r.width = std::max(1, int(std::lround(platform::LCD_WIDTH * scale)));
        r.height = std::max(1, int(std::lround(platform::LCD_HEIGHT * scale)));
    }
    r.x = (window_width - r.width) / 2;
    r.y = (window_height - r.height) / 2;
    return r;
}

}  // namespace app
