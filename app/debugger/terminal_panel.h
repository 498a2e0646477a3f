#pragma once
// The debugger's panel in the terminal display: text in a rectangle beside or below the
// LCD picture, each line cut to the rectangle's width, the rest of the rectangle cleared.

#include <string>
#include <vector>

namespace app {

struct PanelPlace {
    int top = 0, left = 0, width = 0, height = 0;  // 0-based cells
};

// Beside the picture when there are `min_width' columns to its right, else below it;
// width 0 when neither has room.
PanelPlace panel_place(int columns, int rows, int picture_columns, int picture_rows,
                       int min_width = 40);

// Escape sequences that draw `lines' there; braille and other non-ASCII characters
// become '#' (or a space for an empty braille cell) when the terminal is not UTF-8.
std::string terminal_panel(const std::vector<std::string>& lines, const PanelPlace& place,
                           bool utf8);

}  // namespace app
