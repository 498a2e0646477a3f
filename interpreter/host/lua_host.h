#pragma once
// The link from a Lua state to the interpreter run it belongs to, for native functions
// and core hooks that are handed only the state.

#include "interpreter/host/host.h"
#include "interpreter/host/lua_api.h"

namespace interpreter {

// Creates the run's Lua state (none when its first allocation fails) and links it to
// the host; the state's panic path ends the program through host_exit.
lua_State* host_newstate(Host& host);
Host& host_of(lua_State* L);
// Closes the state if it is still open.
void host_closestate(Host& host);

}  // namespace interpreter
