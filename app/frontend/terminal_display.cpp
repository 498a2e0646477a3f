/*
 * Draws the LCD's picture, a status line above it, a row of figures below it and an optional panel
 * as escape sequences, and feeds typed keys to the machine. Each draw builds the wanted screen
 * from scratch, compares it with what was last sent (shown_, shown_status_, shown_footer_) and
 * writes the differences in one piece. Whatever wipes the screen must therefore also forget the
 * matching memory, or the wiped part would stay blank until it next changed. Notices and panels
 * are just stored when they arrive and appear with a later draw.
 */
#include "app/frontend/terminal_display.h"

#include <algorithm>

#include "app/debugger/terminal_panel.h"
#include "app/frontend/shade.h"
#include "app/frontend/status_line.h"
#include "app/frontend/terminal_keys.h"
#include "app/frontend/terminal_kind.h"

namespace app {

namespace {
constexpr auto NOTICE_TIME = std::chrono::seconds(4);

// Takes a row and column counted from 0; the terminal counts from 1.
std::string move_to(int row, int column) {
    return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
}

// The palette entry nearest to a grey: 16 black, 231 white, 232..255 the ramp of
// 8 + 10 k.
int palette_grey(uint8_t luminance) {
    // Taking 3 off before dividing rounds to the nearest step: 128 gives k = 12, entry 244, whose
    // grey is 8 + 120 = 128. The top of the range, 244 to 246, gives k = 24 and is held at 23, the
    // ramp's last entry.
    if (luminance < 4) return 16;
    if (luminance > 246) return 231;
    const int k = (luminance - 3) / 10;
    return 232 + (k > 23 ? 23 : k);
}
}  // namespace

TerminalDisplay::TerminalDisplay(KeyMap keys, const SessionLabel& label)
    : InteractiveDisplay(std::move(keys), label), abilities_(terminal_abilities()) {}

std::unique_ptr<TerminalDisplay> TerminalDisplay::open(KeyMap keys, const SessionLabel& label,
                                                       std::string& why) {
    // Checked before the session takes the terminal over: a refused one stays untouched.
    if (const auto refused = terminal_refusal()) {
        why = *refused + " (use --display window or --display none)";
        return nullptr;
    }
    // Plain new because the constructor is private and make_unique could not reach it. From here
    // on a failing return also destroys the session, which the display owns.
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
              " characters (128 x 33 for half blocks); this one has " + std::to_string(columns) +
              " x " + std::to_string(rows) +
              " (enlarge it, or use --display window or --display none)";
        return nullptr;
    }
    return display;
}

void TerminalDisplay::poll_input(platform::Machine& machine) {
    for (const std::string& key : parse_terminal_keys(terminal_.read_available()))
        host_key_typed(machine, key);
}

// Without colour this is empty, so callers can append the result unconditionally. A grey is the
// same value for red, green and blue.
std::string TerminalDisplay::colour(bool foreground, uint8_t luminance) const {
    if (!abilities_.colour) return {};
    if (abilities_.true_colour) {
        const std::string v = std::to_string(luminance);
        return std::string(foreground ? "\x1b[38;2;" : "\x1b[48;2;") + v + ";" + v + ";" + v + "m";
    }
    return std::string(foreground ? "\x1b[38;5;" : "\x1b[48;5;") +
           std::to_string(palette_grey(luminance)) + "m";
}

// The result is exactly width characters long, so the bar drawn from it spans that width. A notice
// takes the place of the key help until its time is up; no timer is needed, since the text is
// rebuilt at each draw and then differs from the one shown.
std::string TerminalDisplay::status_line(const DisplayStatus& status, int width) const {
    std::string line = " nimbaro";
    if (!status.program.empty()) line += "  " + status.program;
    if (!status.script.empty()) line += "  " + status.script;
    if (status.paused) line += "  [paused]";
    if (status.fast_forward) line += "  [fast]";
    if (!notice_.empty() && RealClock::now() < notice_until_) {
        line += "  " + notice_;
    } else {
        line += "   F5 restart  F8 reset  F9 GIF  F10 pause  F11 fast  F12 shot  Ctrl-C quit";
    }
    if (line.size() > size_t(width)) line.resize(size_t(width));
    // The cut must come first: the subtraction is unsigned and would wrap round for a line longer
    // than width.
    line.append(size_t(width) - line.size(), ' ');
    return line;
}

void TerminalDisplay::notice(const std::string& text) {
    notice_ = text;
    notice_until_ = RealClock::now() + NOTICE_TIME;
}

// Empty when there are no figures, when the row is past the terminal's end or when the text is
// unchanged. A new text is recorded as shown right here, so the caller has to send what it gets
// back.
std::string TerminalDisplay::footer(const DisplayStatus& status, int row, int width) {
    if (!status.figures || row >= terminal_.rows()) return {};
    // One column less than width, because a blank is put in front.
    const std::vector<std::string> lines = status_lines(*status.figures, size_t(width) - 1, 1);
    std::string line = " " + (lines.empty() ? std::string() : lines.front());
    if (line.size() > size_t(width)) line.resize(size_t(width));
    if (line == shown_footer_) return {};
    shown_footer_ = line;
    return move_to(row, 0) + "\x1b[0m" + line + "\x1b[K";
}

// The message wipes the screen, so cells and status line are forgotten and get sent afresh once
// the size suffices. The footer is forgotten at that point too, when draw finds shown_ empty.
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
        shown_footer_.clear();
        terminal_.write("\x1b[0m\x1b[2J");
    }
    const int columns = terminal_.columns();
    const int rows = terminal_.rows();
    if (columns < NEEDED_COLUMNS || rows < NEEDED_ROWS) {
        // The message is repeated when the size changes, not at each picture.
        if (too_small_shown_ != std::make_pair(columns, rows)) draw_too_small(columns, rows);
        return;
    }
    // A first value of 0 stands for no message on the screen; otherwise the message has to be
    // cleared before the picture returns.
    if (too_small_shown_.first != 0) {
        too_small_shown_ = {0, 0};
        terminal_.write("\x1b[0m\x1b[2J");
    }
    // The strict comparison of rows keeps one free for the status line: 128 x 33 gets half blocks,
    // 128 x 32 still gets sextants.
    const CellLayout layout =
        columns >= cell_columns(CellLayout::HalfBlocks) && rows > cell_rows(CellLayout::HalfBlocks)
            ? CellLayout::HalfBlocks
            : CellLayout::Sextants;
    std::string out;
    const std::string line = status_line(status, std::min(columns, platform::LCD_WIDTH));
    if (line != shown_status_) {
        out += move_to(0, 0) + "\x1b[0m\x1b[7m" + line + "\x1b[0m\x1b[K";
        shown_status_ = line;
    }
    const platform::LcdImage image = machine.lcd().render_blended();
    std::vector<uint8_t> shaded(image.size());
    for (size_t i = 0; i < image.size(); ++i) shaded[i] = shade(image[i], status.contrast_level);
    const uint8_t paper = shade(0, status.contrast_level);
    // The ink threshold lies halfway between a clear and a fully dark pixel at the present
    // contrast, rounded up: shades 200 and 41 give 121. A fixed threshold could put both on the
    // same side at an extreme contrast.
    const CellStyle style{abilities_.colour, abilities_.utf8,
                          uint8_t((paper + shade(255, status.contrast_level) + 1) / 2)};
    const CellGrid grid = cells_from_picture(shaded, layout, paper, style);
    const bool full_redraw = shown_.size() != grid.cells.size();
    // The number of cells tells the layouts apart: 128 x 32 is 4096, 64 x 22 is 1408. The clear
    // takes the status line with it, so that is sent again as well.
    if (shown_.size() != grid.cells.size()) {
        // A new layout: start from a clean screen.
        if (!shown_.empty()) out += "\x1b[0m\x1b[2J" + move_to(0, 0) + "\x1b[7m" + line + "\x1b[0m";
        // No drawn cell has glyph 0, so each of these placeholders differs from its new cell and
        // gets sent.
        shown_.assign(grid.cells.size(), TerminalCell{0, 0, 0});
        shown_footer_.clear();
    }
    // Row 0 is the status line and the picture fills rows 1 to grid.rows, so the footer comes
    // right after. This must follow the step above, which may have made it forget its text.
    out += footer(status, grid.rows + 1, std::min(columns, platform::LCD_WIDTH));
    // -1 matches no shade and no position, so the first changed cell sends its place and both
    // colours.
    int last_fg = -1, last_bg = -1, cursor_row = -1, cursor_column = -1;
    for (int r = 0; r < grid.rows; ++r) {
        for (int c = 0; c < grid.columns; ++c) {
            const TerminalCell& cell = grid.cells[size_t(r * grid.columns + c)];
            TerminalCell& was = shown_[size_t(r * grid.columns + c)];
            if (was == cell) continue;
            was = cell;
            // Drawing a cell moves the cursor one to the right, so a run of changed neighbours
            // needs a single move. The row is one further down than r because of the status line.
            if (cursor_row != r || cursor_column != c) out += move_to(r + 1, c);
            if (cell.fg != last_fg) out += colour(true, cell.fg), last_fg = cell.fg;
            if (cell.bg != last_bg) out += colour(false, cell.bg), last_bg = cell.bg;
            out += utf8(cell.glyph);
            cursor_row = r;
            cursor_column = c + 1;
        }
    }
    // A full redraw has to bring back an unchanged panel too. panel_changed_ alone lets an emptied
    // panel through, so that the old one can go.
    if (panel_changed_ || (full_redraw && !panel_.empty())) {
        out += terminal_panel(panel_, panel_place(columns, rows, grid.columns, grid.rows),
                              abilities_.utf8);
        panel_changed_ = false;
    }
    // When nothing changed, nothing is written. The reset at the end keeps the last cell's colours
    // from running into later output.
    if (!out.empty()) {
        out += "\x1b[0m";
        terminal_.write(out);
    }
}

void TerminalDisplay::show_panel(const std::vector<std::string>& lines) {
    panel_ = lines;
    panel_changed_ = true;  // drawn (or cleared) with the next picture
}

}  // namespace app
