#pragma once
// The debugger at the keyboard: nimbaro run/boot --debug. F6 asks for a pause; while the
// run is stopped the keyboard is the debugger's (no device key is delivered) and the
// display shows the panel (debug_panel.h) until a key lets the run go on:
//
//   c continue   n step over   s step in   o step out
//   Up/Down select a frame   x tables expanded or not   g globals shown or not
//   b set or clear a breakpoint (prompt: LINE, or FILE:LINE)
//   m memory in hex (prompt: an address in hex, or an area: screen, page0..page6,
//     handoff, workfile, saves1..saves3); PageUp/PageDown scroll it
//   p LCD pictures: the two frames shown, then pages 0..6, then off
//
// Without a display that can hold the run (headless), each stop is written to standard
// error as the panel's text and the run goes on at once.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "interpreter/debug/debugger.h"

namespace app {

// What a display does for the debugger while the run is stopped.
class DebugScreen {
  public:
    virtual ~DebugScreen() = default;
    // Draws the panel and gives host keys to KeyDebugger::key until `done' is true (or the
    // user stops nimbaro). Virtual time does not move meanwhile.
    virtual void hold_until(const std::function<bool()>& done) = 0;
    // The panel's lines changed, or (empty) the run goes on: draw again.
    virtual void show_panel(const std::vector<std::string>& lines) = 0;
};

class KeyDebugger final : public interpreter::debug::DebugClient {
  public:
    KeyDebugger();
    interpreter::debug::Debugger& debugger() { return debugger_; }

    // The display that holds the run while it is stopped; none: report and go on.
    void set_screen(DebugScreen* screen) { screen_ = screen; }
    // F6.
    void pause() { debugger_.request_pause(); }
    // True while the run is stopped: host keys are the debugger's.
    bool holding() const { return view_ != nullptr; }
    // A host key by its canonical name (key_map.h) while holding.
    void key(const std::string& name);

    interpreter::debug::Resume stopped(const interpreter::debug::StopEvent& event,
                                       const interpreter::debug::PausedView& view) override;

    // The panel as it is now (tests, and displays that draw it themselves).
    std::vector<std::string> panel() const;

  private:
    enum class Prompt { None, Breakpoint, Memory };
    void prompt_done();
    void refresh();

    interpreter::debug::Debugger debugger_;
    DebugScreen* screen_ = nullptr;
    const interpreter::debug::PausedView* view_ = nullptr;
    interpreter::debug::StopEvent event_;
    std::optional<interpreter::debug::Resume> resume_;
    size_t frame_ = 0;
    bool expand_tables_ = false;
    bool show_globals_ = false;
    int pictures_ = -1;  // -1: none; 0, 1: the shown frames; 2..8: pages 0..6
    Prompt prompt_ = Prompt::None;
    std::string typed_;
    std::optional<uint32_t> memory_at_;
    std::string message_;
};

}  // namespace app
