#pragma once
// The LCD in a terminal: each character cell shows two pixels, one above the other, as
// an upper half block in the colours of both, so the 128 x 64 pixels take 128 x 32
// cells below a status line. Colours are 24-bit greys where the terminal says it has
// them (COLORTERM), else the 256-colour palette's grey ramp; none under NO_COLOR, and
// plain characters where the locale is not UTF-8 (terminal_kind.h), whose TERM check
// also refuses terminals the display cannot drive. Only the cells that changed
// are sent. Terminals report no key releases, so a key counts as held for a short time
// after each key event (auto-repeat keeps it held).

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/frontend/interactive_display.h"
#include "app/frontend/terminal_cells.h"
#include "app/frontend/terminal_kind.h"
#include "app/frontend/terminal_session.h"

namespace app {

class TerminalDisplay : public InteractiveDisplay {
  public:
    // The smallest terminal: the sextant layout and the status line.
    static constexpr int NEEDED_COLUMNS = cell_columns(CellLayout::Sextants);
    static constexpr int NEEDED_ROWS = cell_rows(CellLayout::Sextants) + 1;

    // Empty, with the reason in why, when there is no terminal or it is too small.
    static std::unique_ptr<TerminalDisplay> open(KeyMap keys, const SessionLabel& label,
                                                 std::string& why);
    void notice(const std::string& text) override;
    // The debugger's panel beside or below the picture (terminal_panel.h).
    void show_panel(const std::vector<std::string>& lines) override;

  protected:
    void poll_input(platform::Machine& machine) override;
    void draw(const platform::Machine& machine, const DisplayStatus& status) override;

  private:
    TerminalDisplay(KeyMap keys, const SessionLabel& label);

    std::string colour(bool foreground, uint8_t luminance) const;
    std::string status_line(const DisplayStatus& status, int width) const;
    void draw_too_small(int columns, int rows);
    // The status line's figures on the row below the picture, when the terminal has it.
    std::string footer(const DisplayStatus& status, int row, int width);

    TerminalSession terminal_;
    TerminalAbilities abilities_;
    // The cells as last drawn; empty: draw everything.
    std::vector<TerminalCell> shown_;
    std::pair<int, int> too_small_shown_{0, 0};  // the size last reported as too small
    std::string shown_status_;
    std::string shown_footer_;
    std::string notice_;
    std::vector<std::string> panel_;
    bool panel_changed_ = false;
    RealClock::time_point notice_until_{};
};

}  // namespace app
