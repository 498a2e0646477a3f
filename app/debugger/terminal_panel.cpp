/*
 * Places the debugger's panel on a terminal next to or below the LCD picture, and turns its lines
 * into one string of escape sequences and text. Rows and columns count from 0 here until move_to
 * writes them out.
 */
#include "app/debugger/terminal_panel.h"

namespace app {

PanelPlace panel_place(int columns, int rows, int picture_columns, int picture_rows,
                       int min_width) {
    // Beside the picture is preferred, with one column between: 120 columns and a picture of 64
    // leave 55, starting at column 65.
    if (columns - picture_columns - 1 >= min_width)
        return {1, picture_columns + 1, columns - picture_columns - 1, rows - 1};
    // Below it, at least 4 rows must remain: 40 rows and a picture of 32 leave 7.
    if (rows - picture_rows - 1 >= 4)
        return {picture_rows + 1, 0, columns, rows - picture_rows - 1};
    return {};
}

namespace {

// The line cut to `width' characters, in the terminal's character set.
std::string fit(const std::string& line, int width, bool utf8) {
    std::string out;
    int shown = 0;
    for (size_t i = 0; i < line.size() && shown < width;) {
        const auto c = static_cast<unsigned char>(line[i]);
        size_t length = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
        // A character cut short at the end of the line, as a cut by bytes can leave it, is
        // dropped. This also keeps the reads of line[i + 1] and line[i + 2] inside the line.
        if (i + length > line.size()) break;
        if (length == 1 || utf8) {
            out.append(line, i, length);
        } else {
            // E2 A0 80 is the braille cell without dots. Without UTF-8 it becomes a space and
            // other characters beyond ASCII a '#', which keeps a rough picture.
            const bool empty_braille = length == 3 && c == 0xE2 &&
                                       static_cast<unsigned char>(line[i + 1]) == 0xA0 &&
                                       static_cast<unsigned char>(line[i + 2]) == 0x80;
            out += empty_braille ? ' ' : '#';
        }
        i += length;
        ++shown;
    }
    return out;
}

std::string move_to(int row, int column) {
    // The terminal counts from 1, so 0, 0 is sent as 1;1.
    return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
}

}  // namespace

std::string terminal_panel(const std::vector<std::string>& lines, const PanelPlace& place,
                           bool utf8) {
    std::string out = "\x1b[0m";
    for (int r = 0; r < place.height; ++r) {
        // The row is erased to the terminal's right edge, which is where both placements end,
        // before its text is written. Rows past the last line are erased too, so a shorter panel
        // leaves nothing of a longer one.
        out += move_to(place.top + r, place.left) + "\x1b[K";
        if (size_t(r) < lines.size()) out += fit(lines[size_t(r)], place.width, utf8);
    }
    return out;
}

}  // namespace app
