#pragma once
// The text the debugger shows while a run is stopped: where and why it stopped, the call
// stack, the source around the line, the selected frame's locals and upvalues, the save
// slots, the device memory figures, and on request a hex view of memory or an LCD picture
// drawn in braille cells (2 x 4 pixels each).

#include <optional>
#include <string>
#include <vector>

#include "interpreter/debug/debugger.h"

namespace app {

struct PanelChoices {
    size_t frame = 0;
    bool expand_tables = false;
    bool show_globals = false;
    int picture = -1;  // -1: none; 0, 1: the frames shown; 2..8: pages 0..6
    std::optional<uint32_t> memory_at;
    std::string prompt;   // the prompt line being typed, if any
    std::string message;  // a word from the last command
};

constexpr size_t PANEL_WIDTH = 100;

std::vector<std::string> debug_panel(const interpreter::debug::StopEvent& event,
                                     const interpreter::debug::PausedView& view,
                                     const PanelChoices& choices);

// 16 bytes a line: "01A200  00 01 ... |................|".
std::vector<std::string> hex_lines(uint32_t linear, const std::vector<uint8_t>& bytes);

// A 128 x 64 picture as 64 x 16 braille characters (black pixels are dots).
std::vector<std::string> braille_picture(const platform::LcdImage& image);

}  // namespace app
