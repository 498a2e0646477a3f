#include "interpreter/stdlib/table_size.h"

namespace interpreter {

namespace {
constexpr const char* SIZES_KEY = "LUA_SIZES";

// The integer on top when it is a number, else -1; pops `pop` values.
int number_or_minus_one(lua_State* L, int pop) {
    const int n = lua_type(L, -1) == LUA_TNUMBER ? int(lua_tointeger(L, -1)) : -1;
    lua_pop(L, pop);
    return n;
}

// Pushes "LUA_SIZES", creating it on first use: its own metatable, weak keys and values.
void push_sizes(lua_State* L) {
    lua_getfield(L, LUA_REGISTRYINDEX, SIZES_KEY);
    if (!lua_isnil(L, -1)) return;
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushvalue(L, -1);
    lua_setmetatable(L, -2);
    lua_pushliteral(L, "kv");
    lua_setfield(L, -2, "__mode");
    lua_pushvalue(L, -1);
    lua_setfield(L, LUA_REGISTRYINDEX, SIZES_KEY);
}

int field_n(lua_State* L, int t) {
    lua_pushliteral(L, "n");
    lua_rawget(L, t);
    return number_or_minus_one(L, 1);
}
}  // namespace

int table_size(lua_State* L, int t) {
    t = t > 0 || t <= LUA_REGISTRYINDEX ? t : lua_gettop(L) + t + 1;
    int n = field_n(L, t);
    if (n >= 0) return n;
    push_sizes(L);
    lua_pushvalue(L, t);
    lua_rawget(L, -2);
    n = number_or_minus_one(L, 2);
    if (n >= 0) return n;
    return int(lua_objlen(L, t));
}

void set_table_size(lua_State* L, int t, int n) {
    t = t > 0 || t <= LUA_REGISTRYINDEX ? t : lua_gettop(L) + t + 1;
    if (field_n(L, t) >= 0) {
        lua_pushliteral(L, "n");
        lua_pushinteger(L, n);
        lua_rawset(L, t);
        return;
    }
    push_sizes(L);
    lua_pushvalue(L, t);
    lua_pushinteger(L, n);
    lua_rawset(L, -3);
    lua_pop(L, 1);
}

}  // namespace interpreter
