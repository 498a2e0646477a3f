#pragma once
// What the interpreter's start-up calls of the script API: the random seeding, the Lua
// state linked to this run, and the opener of the table g.

#include "interpreter/host/host.h"
#include "interpreter/host/lua_api.h"

namespace interpreter {

void seed_script_random(Host& host);

// Creates the run's Lua state (none when it cannot be created) and links it to the run:
// the script API's context, through which native code handed only the state finds the
// run's data and host services, and the panic function, which writes its text and ends
// the program through host_exit.
lua_State* host_newstate(Host& host);

int open_script_library(lua_State* L);

}  // namespace interpreter
