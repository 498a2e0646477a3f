#include "app/frontend/terminal_display.h"

#include <cstdlib>
#include <cstring>

#include "app/frontend/shade.h"
#include "app/frontend/terminal_keys.h"

namespace app {

namespace {
constexpr char UPPER_HALF_BLOCK[] = "\u2580";
constexpr auto NOTICE_TIME = std::chrono::seconds(4);

bool terminal_has_true_colour() {
    const char* c = std::getenv("COLORTERM");
    return c && (std::strcmp(c, "truecolor") == 0 || std::strcmp(c, "24bit") == 0);
}

std::string move_to(int row, int column) {
    return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
}

// The palette entry nearest to a grey: 16 black, 231 white, 232..255 the ramp of
// 8 + 10 k.
int palette_grey(uint8_t luminance) {
    if (luminance < 4) return 16;
    if (luminance > 246) return 231;
    const int k = (luminance - 3) / 10;
    return 232 + (k > 23 ? 23 : k);
}
}  // namespace

TerminalDisplay::TerminalDisplay(KeyMap keys, const SessionLabel& label)
    : InteractiveDisplay(std::move(keys), label), true_colour_(terminal_has_true_colour()) {}

std::unique_ptr<TerminalDisplay> TerminalDisplay::open(KeyMap keys, const SessionLabel& label,
                                                       std::string& why) {
    std::unique_ptr<TerminalDisplay> display(new TerminalDisplay(std::move(keys), label));
    if (!display->terminal_.ok()) {
        why = display->terminal_.why();
        return nullptr;
    }
    const int columns = display->terminal_.columns();
    const int rows = display->terminal_.rows();
    if (columns < NEEDED_COLUMNS || rows < NEEDED_ROWS) {
        why = "the terminal display needs a terminal of at least " +
              std::to_string(NEEDED_COLUMNS) + " x " + std::to_string(NEEDED_ROWS) +
              " characters; this one has " + std::to_string(columns) + " x " +
              std::to_string(rows) + " (enlarge it, or use --display window or --display none)";
        return nullptr;
    }
    return display;
}

void TerminalDisplay::poll_input(platform::Machine& machine) {
    for (const std::string& key : parse_terminal_keys(terminal_.read_available()))
        host_key_down(machine, key, true);
}

std::string TerminalDisplay::colour(bool foreground, uint8_t luminance) const {
    if (true_colour_) {
        const std::string v = std::to_string(luminance);
        return std::string(foreground ? "\x1b[38;2;" : "\x1b[48;2;") + v + ";" + v + ";" + v + "m";
    }
    return std::string(foreground ? "\x1b[38;5;" : "\x1b[48;5;") +
           std::to_string(palette_grey(luminance)) + "m";
}

std::string TerminalDisplay::status_line(const DisplayStatus& status) const {
    std::string line = " nimbaro";
    if (!status.program.empty()) line += "  " + status.program;
    if (!status.script.empty()) line += "  " + status.script;
    if (status.paused) line += "  [paused]";
    if (status.fast_forward) line += "  [fast]";
    if (!notice_.empty() && RealClock::now() < notice_until_) {
        line += "  " + notice_;
    } else {
        line += "   F10 pause  F11 fast  F12 screenshot  Ctrl-C quit";
    }
    if (line.size() > size_t(NEEDED_COLUMNS)) line.resize(size_t(NEEDED_COLUMNS));
    line.append(size_t(NEEDED_COLUMNS) - line.size(), ' ');
    return line;
}

void TerminalDisplay::notice(const std::string& text) {
    notice_ = text;
    notice_until_ = RealClock::now() + NOTICE_TIME;
}

void TerminalDisplay::draw_too_small(int columns, int rows) {
    too_small_shown_ = {columns, rows};
    shown_.clear();
    shown_status_.clear();
    terminal_.write("\x1b[0m\x1b[2J\x1b[H nimbaro: enlarge the terminal to " +
                    std::to_string(NEEDED_COLUMNS) + " x " + std::to_string(NEEDED_ROWS) +
                    " (it has " + std::to_string(columns) + " x " + std::to_string(rows) + ")");
}

void TerminalDisplay::draw(const platform::Machine& machine, const DisplayStatus& status) {
    if (terminal_.take_redraw_request()) {
        shown_.clear();
        shown_status_.clear();
        terminal_.write("\x1b[0m\x1b[2J");
    }
    const int columns = terminal_.columns();
    const int rows = terminal_.rows();
    if (columns < NEEDED_COLUMNS || rows < NEEDED_ROWS) {
        if (too_small_shown_ != std::make_pair(columns, rows)) draw_too_small(columns, rows);
        return;
    }
    if (too_small_shown_.first != 0) {
        too_small_shown_ = {0, 0};
        terminal_.write("\x1b[0m\x1b[2J");
    }
    std::string out;
    const std::string line = status_line(status);
    if (line != shown_status_) {
        out += move_to(0, 0) + "\x1b[0m\x1b[7m" + line + "\x1b[0m";
        shown_status_ = line;
    }
    const platform::LcdImage image = machine.lcd().render_blended();
    const int cells = platform::LCD_WIDTH * (platform::LCD_HEIGHT / 2);
    const bool all = shown_.size() != size_t(cells);
    if (all) shown_.assign(size_t(cells), 0);
    int last_fg = -1, last_bg = -1, cursor_row = -1, cursor_column = -1;
    for (int r = 0; r < platform::LCD_HEIGHT / 2; ++r) {
        for (int x = 0; x < platform::LCD_WIDTH; ++x) {
            const uint8_t top =
                shade(image[size_t((2 * r) * platform::LCD_WIDTH + x)], status.contrast_level);
            const uint8_t bottom =
                shade(image[size_t((2 * r + 1) * platform::LCD_WIDTH + x)], status.contrast_level);
            // 0 marks "never drawn", so a stored value is never 0.
            const uint32_t cell = 0x10000u | uint32_t(top << 8) | bottom;
            uint32_t& was = shown_[size_t(r * platform::LCD_WIDTH + x)];
            if (!all && was == cell) continue;
            was = cell;
            if (cursor_row != r || cursor_column != x) out += move_to(r + 1, x);
            if (top != last_fg) out += colour(true, top), last_fg = top;
            if (bottom != last_bg) out += colour(false, bottom), last_bg = bottom;
            out += UPPER_HALF_BLOCK;
            cursor_row = r;
            cursor_column = x + 1;
        }
    }
    if (!out.empty()) {
        out += "\x1b[0m";
        terminal_.write(out);
    }
}

}  // namespace app
