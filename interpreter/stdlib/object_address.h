#pragma once
// The 16-bit address an object has in the interpreter's data segment, as tostring shows
// it ("table: 0E3A").

#include <cstdint>

#include "interpreter/host/lua_api.h"

namespace interpreter {

uint16_t object_address(lua_State* L, int index);

}  // namespace interpreter
