#pragma once
// The end of the run's Lua state. It is made by host_newstate (interpreter/main), which
// links it to the run.

#include "interpreter/host/host.h"
#include "interpreter/host/lua_api.h"

namespace interpreter {

// Closes the state if it is still open.
void host_closestate(Host& host);

}  // namespace interpreter
