#pragma once
// How script functions read their arguments. Every conversion absorbs bad input: a
// missing argument, a value of the wrong type or an out-of-range number becomes 0.

#include <cstdint>

#include "scriptapi/lua_api.h"

namespace scriptapi {

// A number, or a string that converts to one; anything else is 0.
inline float arg_number(lua_State* L, int i) {
    return float(lua_tonumber(L, i));
}

// The argument as a signed 16-bit integer: truncated toward zero, 0 outside -32767..32767.
inline int16_t arg_int(lua_State* L, int i) {
    return number_to_int16(arg_number(L, i));
}

// The low 8 bits of arg_int, as colours, pages and indexes are taken.
inline uint8_t arg_byte(lua_State* L, int i) {
    return uint8_t(arg_int(L, i));
}

// The argument as a signed 32-bit integer: 0 outside the 32-bit range.
inline int32_t arg_int32(lua_State* L, int i) {
    return number_to_int32(arg_number(L, i));
}

// A 1-based coordinate as a 0-based one, before any masking or clamping.
inline int16_t arg_coordinate(lua_State* L, int i) {
    return int16_t(arg_int(L, i) - 1);
}

inline void push_number(lua_State* L, float value) {
    lua_pushnumber(L, lua_Number(value));
}

}  // namespace scriptapi
