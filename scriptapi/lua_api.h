#pragma once
// The Lua core's host interface, as the script functions use it.

#include "lauxlib.h"
#include "lua.h"
