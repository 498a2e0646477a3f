// The six-line menu and its key loop.

#include "devlib/blit.h"
#include "devlib/colours.h"
#include "devlib/dos_calls.h"
#include "devlib/fills.h"
#include "devlib/keys.h"
#include "devlib/lines.h"
#include "devlib/screen.h"
#include "devlib/text.h"
#include "launcher/launcher.h"

namespace launcher {

namespace {

constexpr const char* MENU_TITLE = "NIMBARO";
constexpr const char* MENU_LABELS[MENU_LINES] = {"1 ->", "2 ->", "3 ->", "4 ->", "5 ->", "6 ->"};
constexpr const char* MENU_FOOTER = "esc - > quitter";
constexpr int16_t MENU_FIRST_ROW = 9;
constexpr int16_t MENU_ROW_STEP = 7;
constexpr int16_t MENU_LABEL_COLUMN = 2;
constexpr int16_t MENU_NAME_COLUMN = 25;
constexpr int16_t ARROW_COLUMN = 119;
constexpr uint16_t ARROW_ROW = 16;

// The scroll arrow: a shaft of 32 rows with an arrow head at both ends, one narrow strip
// drawn in black (A = B, K = 0).
constexpr uint8_t ARROW_ROWS = 32;
constexpr uint8_t ARROW_HEAD[] = {0x18, 0x24, 0x42, 0x99};
constexpr uint8_t ARROW_SHAFT = 0x18;
constexpr size_t ARROW_BYTES = 4 + 3 * ARROW_ROWS + 1;

constexpr std::array<uint8_t, ARROW_BYTES> build_scroll_arrow() {
    std::array<uint8_t, ARROW_BYTES> a{};
    a[0] = 0;           // origin x
    a[1] = 0;           // origin y
    a[2] = ARROW_ROWS;  // H
    a[3] = 8;           // one narrow strip
    for (uint8_t row = 0; row < ARROW_ROWS; ++row) {
        uint8_t bits = ARROW_SHAFT;
        if (row < 4) bits = ARROW_HEAD[row];
        if (row >= ARROW_ROWS - 4) bits = ARROW_HEAD[ARROW_ROWS - 1 - row];
        a[4 + 3 * row] = bits;      // A
        a[4 + 3 * row + 1] = bits;  // B
        a[4 + 3 * row + 2] = 0;     // K
    }
    a[ARROW_BYTES - 1] = 0;  // end of strips
    return a;
}
constexpr std::array<uint8_t, ARROW_BYTES> SCROLL_ARROW = build_scroll_arrow();

void draw_menu(LauncherContext& l) {
    devlib::Device& d = l.device;
    const LauncherState& s = l.state;
    const devlib::GlyphSource font = devlib::GlyphSource::builtin();
    devlib::scr_fill_c0(d);
    devlib::scr_hline(d, 0, 127, 0, devlib::COLOUR_MID_GREY);
    devlib::scr_hline(d, 0, 127, 8, devlib::COLOUR_MID_GREY);
    devlib::scr_text(d, 5, 2, MENU_TITLE, font);
    for (int i = 0; i < MENU_LINES; ++i) {
        const int16_t row = int16_t(MENU_FIRST_ROW + MENU_ROW_STEP * i);
        devlib::scr_text(d, MENU_LABEL_COLUMN, row, MENU_LABELS[i], font);
        devlib::scr_text(d, MENU_NAME_COLUMN, row, s.display_names[s.menu_top + size_t(i)].data(),
                         font);
    }
    devlib::scr_text(d, MENU_LABEL_COLUMN, 55, MENU_FOOTER, font);
    devlib::scr_blit(d, ARROW_COLUMN, ARROW_ROW, SCROLL_ARROW);
    devlib::scr_refresh(d);
    l.bus.hlt();
    l.bus.hlt();
}

bool key_down(LauncherContext& l, devlib::KeyPosition key) {
    return devlib::kbd_key(l.device, key.column, key.row) != 0;
}

}  // namespace

void run_menu(LauncherContext& l) {
    LauncherState& s = l.state;
    s.menu_top = 0;
    s.menu_selection = 0;
    draw_menu(l);
    // One pass tests the keys in a fixed order and acts on the first found down. Nothing
    // waits for a release: a held key acts again at every pass.
    while (s.menu_selection == 0) {
        l.bus.hlt();
        bool digit = false;
        for (uint8_t line = 1; line <= MENU_LINES && !digit; ++line) {
            if (key_down(l, devlib::KEY_DIGITS[line])) {
                s.menu_selection = line;
                digit = true;
            }
        }
        if (digit) continue;
        if (key_down(l, devlib::KEY_ESC)) {
            l.bus.exit_path_begins();  // the front end keeps the menu as the last picture
            devlib::scr_setmode(l.device, 0);
            devlib::dos_exit(l.bus, 0);
        }
        if (key_down(l, devlib::KEY_LIST_UP) && s.menu_top > 0) {
            --s.menu_top;
            draw_menu(l);
            continue;
        }
        if (key_down(l, devlib::KEY_LIST_DOWN) && s.menu_top != MENU_TOP_LAST) {
            ++s.menu_top;
            draw_menu(l);
        }
    }
}

}  // namespace launcher
