#pragma once
// The Lua 5.1 host interface the interpreter is written against: the configured
// device core (compiled as C++), or the stock core where that is not in the tree.

#if defined(NIMBARO_LUA_STANDIN)
extern "C" {
#include "lauxlib.h"
#include "lua.h"
}
#else
#include "ldevice.h"
#endif
