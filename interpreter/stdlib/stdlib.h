#pragma once
// The standard library subset scripts get besides g: the base functions collected in the
// global table lib (not as globals), table with getn/maxn/insert/remove/setn/copy, and
// string with byte/char/rep/sub and the string metatable. Each opener registers its
// table as a global and in the registry's table of loaded modules.

#include "interpreter/host/lua_api.h"

namespace interpreter {

int open_base_library(lua_State* L);
int open_table_library(lua_State* L);
int open_string_library(lua_State* L);

}  // namespace interpreter
