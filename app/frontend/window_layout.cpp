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
    const int fits = std::min(room_w / platform::LCD_WIDTH,
                              room_h / (platform::LCD_HEIGHT + STATUS_BAR_LCD_ROWS));
    return std::clamp(fits, 1, std::max(largest, 1));
}

namespace {

// A block of content_width x content_height LCD pixels placed in the window: scaled by
// the largest whole number that fits, or below its size shrunk to fit; centred.
PictureRect fit(int window_width, int window_height, int content_width, int content_height) {
    PictureRect r;
    if (window_width <= 0 || window_height <= 0) return r;
    if (window_width >= content_width && window_height >= content_height) {
        const int scale = std::min(window_width / content_width, window_height / content_height);
        r.width = content_width * scale;
        r.height = content_height * scale;
    } else {
        const double scale =
            std::min(double(window_width) / content_width, double(window_height) / content_height);
        r.width = std::max(1, int(std::lround(content_width * scale)));
        r.height = std::max(1, int(std::lround(content_height * scale)));
    }
    r.x = (window_width - r.width) / 2;
    r.y = (window_height - r.height) / 2;
    return r;
}

}  // namespace

PictureRect picture_rect(int window_width, int window_height) {
    return fit(window_width, window_height, platform::LCD_WIDTH, platform::LCD_HEIGHT);
}

WindowLayout window_layout(int window_width, int window_height) {
    constexpr int block_height = platform::LCD_HEIGHT + STATUS_BAR_LCD_ROWS;
    const PictureRect block = fit(window_width, window_height, platform::LCD_WIDTH, block_height);
    WindowLayout layout;
    if (block.height == 0) return layout;
    const int picture_height =
        std::max(1, int(std::lround(double(block.height) * platform::LCD_HEIGHT / block_height)));
    layout.picture = {block.x, block.y, block.width, picture_height};
    layout.bar = {block.x, block.y + picture_height, block.width, block.height - picture_height};
    return layout;
}

}  // namespace app
