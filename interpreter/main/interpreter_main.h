#pragma once
// VALDRUNE's main routine: prepare the device, take the chunk from the LaunchBlock,
// create the Lua state with its libraries, run the chunk once in protected mode, show
// what went wrong if it failed, and end through host_exit.

#include <cstdint>

#include "interpreter/host/host.h"

namespace interpreter {

// Returns only when the Lua state cannot be created (with 0); every other path ends
// inside host_exit.
int16_t interpreter_main(Host& host);

}  // namespace interpreter
