// string: byte, char, rep and sub, and the metatable that makes s:sub(2, 3) work.
#include <cstddef>

#include "interpreter/stdlib/stdlib.h"

namespace interpreter {

namespace {

// A string position: negative counts back from the end; below the start becomes 0.
ptrdiff_t relative_position(ptrdiff_t pos, size_t length) {
    if (pos < 0) pos += ptrdiff_t(length) + 1;
    return pos >= 0 ? pos : 0;
}

int string_byte(lua_State* L) {
    // One byte inside s, the call of scanning loops, read without the stack API; every
    // other call takes the general path, which gives the same result for that one.
    if (ldev_push_byte_of(L)) return 1;
    size_t length = 0;
    const char* s = luaL_checklstring(L, 1, &length);
    ptrdiff_t first = relative_position(luaL_optinteger(L, 2, 1), length);
    ptrdiff_t last = relative_position(luaL_optinteger(L, 3, first), length);
    if (first <= 0) first = 1;
    if (size_t(last) > length) last = ptrdiff_t(length);
    if (first > last) return 0;
    const int n = int(last - first + 1);
    if (first + n <= last) return luaL_error(L, "string slice too long");
    luaL_checkstack(L, n, "string slice too long");
    for (int i = 0; i < n; ++i) lua_pushinteger(L, static_cast<unsigned char>(s[first + i - 1]));
    return n;
}

int string_char(lua_State* L) {
    const int n = lua_gettop(L);
    // One byte, the call of loops that build a text a character at a time: the same
    // one-byte string, without a buffer around it or the stack API's reads.
    if (ldev_push_char_of(L)) return 1;
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    for (int i = 1; i <= n; ++i) {
        const int c = luaL_checkint(L, i);
        luaL_argcheck(L, static_cast<unsigned char>(c) == c, i, "invalid value");
        luaL_addchar(&b, static_cast<char>(c));
    }
    luaL_pushresult(&b);
    return 1;
}

int string_rep(lua_State* L) {
    size_t length = 0;
    const char* s = luaL_checklstring(L, 1, &length);
    int n = luaL_checkint(L, 2);
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    while (n-- > 0) luaL_addlstring(&b, s, length);
    luaL_pushresult(&b);
    return 1;
}

int string_sub(lua_State* L) {
    size_t length = 0;
    const char* s = luaL_checklstring(L, 1, &length);
    ptrdiff_t first = relative_position(luaL_checkinteger(L, 2), length);
    ptrdiff_t last = relative_position(luaL_optinteger(L, 3, -1), length);
    if (first == 0) first = 1;
    if (last > ptrdiff_t(length)) last = ptrdiff_t(length);
    if (first <= last)
        lua_pushlstring(L, s + first - 1, size_t(last - first + 1));
    else
        lua_pushliteral(L, "");
    return 1;
}

constexpr luaL_Reg STRING_FUNCTIONS[] = {
    {"byte", string_byte}, {"char", string_char}, {"rep", string_rep},
    {"sub", string_sub},   {nullptr, nullptr},
};

// Strings share one metatable whose __index is the string table.
void set_string_metatable(lua_State* L) {
    lua_createtable(L, 0, 1);
    lua_pushliteral(L, "");
    lua_pushvalue(L, -2);
    lua_setmetatable(L, -2);
    lua_pop(L, 1);
    lua_pushvalue(L, -2);
    lua_setfield(L, -2, "__index");
    lua_pop(L, 1);
}

}  // namespace

int open_string_library(lua_State* L) {
    luaL_register(L, "string", STRING_FUNCTIONS);
    set_string_metatable(L);
    return 1;
}

}  // namespace interpreter
