#pragma once
// The table g: the 17 device functions a script reaches.

#include "scriptapi/lua_api.h"

namespace scriptapi {

// Registers the table as the global "g" and as "g" in the registry's loaded-modules
// table. The state must already know its InterpreterContext when a function is called.
int open_script_api(lua_State* L);

}  // namespace scriptapi
