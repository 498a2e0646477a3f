#pragma once
// Table sizes for getn/setn, insert, remove, unpack and the shallow copy. The size of t is,
// in this order: its raw field "n" when that is a number of 0 or more; else the size
// recorded for t in the registry's weak table "LUA_SIZES"; else the border of the
// length operator.

#include "interpreter/host/lua_api.h"

namespace interpreter {

int table_size(lua_State* L, int t);
// Writes the raw field "n" when t already has a numeric "n" of 0 or more, else records
// the size in "LUA_SIZES".
void set_table_size(lua_State* L, int t, int n);

}  // namespace interpreter
