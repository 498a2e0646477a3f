#pragma once
// What the interpreter's start-up calls of the script API: the random seeding and the
// opener of the table g, with the link from the Lua state to this run's data.

#include "interpreter/host/host.h"
#include "interpreter/host/lua_api.h"

namespace interpreter {

void seed_script_random(Host& host);
int open_script_library(lua_State* L, Host& host);

}  // namespace interpreter
