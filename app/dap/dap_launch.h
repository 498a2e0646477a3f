#pragma once
// The launch request's arguments, as editors name them, checked and made into what
// every run of the session needs: the same chunk, store, seed and key timeline each
// time, so that a run from the start lands on the same state at the same count.

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "app/cli/fault.h"
#include "app/dap/dap_messages.h"
#include "platform/keypad/keypad.h"

namespace app::dap {

struct LaunchPlan {
    std::string program;  // the script file, as the editor names it (its chunk does too)
    std::string name;     // its store name
    std::string store;    // the store image; empty: a fresh store each run
    std::vector<uint8_t> chunk;
    // The lines with code of a Lua source; empty for a chunk, whose lines are not known.
    std::set<int> code_lines;
    // Drawn once when the editor gives none: every re-run needs the same one.
    std::array<uint8_t, 3> seed{};
    std::vector<platform::KeyEvent> keys;
    uint64_t timeout_ms = 0;
    bool stop_on_entry = false;
    bool no_debug = false;  // run without stopping anywhere
};

// Arguments of the wrong type throw BadArgument; a script that does not compile, a bad
// key script or seed give a fault to answer with.
Expected<LaunchPlan> plan_launch(const Request& request);

}  // namespace app::dap
