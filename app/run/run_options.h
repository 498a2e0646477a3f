#pragma once
// The options every run of the device takes (nimbaro run and nimbaro boot), as given on
// the command line, and their checked form.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/cli/fault.h"
#include "app/keys/key_script.h"
#include "interpreter/debug/debugger.h"
#include "platform/keypad/keypad.h"

namespace CLI {
class App;
}

namespace app {

enum class DisplayKind { Window, Terminal, None };

struct RunOptions {
    std::string display;  // window, terminal, none; empty: the best one available
    std::string keys;
    int64_t timeout_ms = 0;  // signed, so that a negative value is refused, not wrapped
    std::string screenshot;
    std::string dump_memory;
    std::string seed;
    double tick_hz = -1;  // -1: the machine's default
    bool warn = false;
    std::string record_keys;
    std::string gif;
    int gif_scale = 2;
    bool debug = false;
    std::vector<std::string> breaks;  // FILE:LINE[:EXPR]
};

struct CheckedRunOptions {
    std::optional<DisplayKind> display;
    std::vector<KeyStart> keys;  // per start of the device, the first first
    uint64_t timeout_ms = 0;
    std::string screenshot;
    std::string dump_memory;
    std::optional<std::array<uint8_t, 3>> seed;
    double tick_hz = 0;
    bool warn = false;        // report the bad arguments script functions absorb
    std::string record_keys;  // where the keys of the interactive session go
    std::string gif;          // a GIF of the whole run
    int gif_scale = 2;
    bool debug = false;  // the debugger at the keyboard (--debug, or any --break)
    std::vector<interpreter::debug::Breakpoint> breakpoints;
};

// "race.lua:12" or "race.lua:12:lives < 2".
Expected<interpreter::debug::Breakpoint> parse_breakpoint(const std::string& text);

void add_run_options(CLI::App& command, RunOptions& options);

// Usage faults (status 2) name the option and what is wrong with its value.
Expected<CheckedRunOptions> check_run_options(const RunOptions& options);
Expected<std::array<uint8_t, 3>> parse_seed(const std::string& text);

}  // namespace app
