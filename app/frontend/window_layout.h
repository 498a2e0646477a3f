#pragma once
// Where the LCD's picture goes in the window. At the LCD's size and above the picture is
// scaled by the largest whole number that fits, so pixels stay square and sharp; below
// it (a window made smaller by the user or a tiling window manager) the picture is
// scaled down to fit, never cropped. Either way it is centred, the rest border.

namespace app {

struct PictureRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const PictureRect&) const = default;
};

// The whole-number scale a new window opens at on a screen with this much usable room:
// as large as fits with a margin for the window's frame, at most `largest', at least 1.
// The room counts the status bar below the picture.
int opening_scale(int screen_width, int screen_height, int largest);

// The picture's place in a window of this size, in the window's pixels.
PictureRect picture_rect(int window_width, int window_height);

// The LCD's rows the status bar adds below the picture, at the picture's scale.
constexpr int STATUS_BAR_LCD_ROWS = 8;

// A window with the status bar: the picture and the bar below it scaled together as
// one block of the LCD's width and its height plus the bar's rows, centred.
struct WindowLayout {
    PictureRect picture;
    PictureRect bar;
    bool operator==(const WindowLayout&) const = default;
};
WindowLayout window_layout(int window_width, int window_height);

}  // namespace app
