// table: getn, maxn, insert, remove, setn, and copy, this system's own table copy.
#include "interpreter/stdlib/stdlib.h"
#include "interpreter/stdlib/table_size.h"

namespace interpreter {

namespace {

int checked_size(lua_State* L, int t) {
    luaL_checktype(L, t, LUA_TTABLE);
    return table_size(L, t);
}

int table_getn(lua_State* L) {
    lua_pushinteger(L, checked_size(L, 1));
    return 1;
}

int table_setn(lua_State* L) {
    luaL_checktype(L, 1, LUA_TTABLE);
    set_table_size(L, 1, luaL_checkint(L, 2));
    lua_settop(L, 1);
    return 1;
}

int table_maxn(lua_State* L) {
    luaL_checktype(L, 1, LUA_TTABLE);
    lua_Number max = 0;
    lua_pushnil(L);
    while (lua_next(L, 1)) {
        lua_pop(L, 1);
        if (lua_type(L, -1) == LUA_TNUMBER && lua_tonumber(L, -1) > max) max = lua_tonumber(L, -1);
    }
    lua_pushnumber(L, max);
    return 1;
}

int table_insert(lua_State* L) {
    int e = checked_size(L, 1) + 1;  // the first empty element
    int pos = e;
    switch (lua_gettop(L)) {
        case 2:
            break;
        case 3:
            pos = luaL_checkint(L, 2);
            if (pos > e) e = pos;
            ldev_table_move_up(L, 1, pos, e);
            break;
        default:
            return luaL_error(L, "wrong number of arguments to 'insert'");
    }
    set_table_size(L, 1, e);
    lua_rawseti(L, 1, pos);
    return 0;
}

int table_remove(lua_State* L) {
    const int e = checked_size(L, 1);
    int pos = luaL_optint(L, 2, e);
    if (pos < 1 || pos > e) return 0;
    set_table_size(L, 1, e - 1);
    lua_rawgeti(L, 1, pos);
    ldev_table_move_down(L, 1, pos, e);
    lua_pushnil(L);
    lua_rawseti(L, 1, e);
    return 1;
}

// Shallow: the integer keys 1 .. size + 1, raw, and nothing else; no metatable.
void copy_shallow(lua_State* L) {
    const int n = table_size(L, 1) + 1;
    lua_newtable(L);
    for (int i = 1; i <= n; ++i) {
        lua_rawgeti(L, 1, i);
        lua_rawseti(L, -2, i);
    }
}

// Stack slots one level of the deep copy uses: key, value, a nested table, and the
// values it pushes for a moment.
constexpr int DEEP_COPY_LEVEL_SLOTS = 6;

void copy_deep_into(lua_State* L, int visited, int source, int destination);

// Replaces the table on top by its copy: the one already made for it, or a new one.
void replace_by_copy(lua_State* L, int visited) {
    const int original = lua_gettop(L);
    lua_pushvalue(L, original);
    lua_rawget(L, visited);
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        copy_deep_into(L, visited, original, lua_gettop(L));
    }
    lua_replace(L, original);
}

// Every table is copied once through the visited map, so shared tables stay shared
// and cycles come out as cycles. Keys are stored as they are.
void copy_deep_into(lua_State* L, int visited, int source, int destination) {
    if (!lua_checkstack(L, DEEP_COPY_LEVEL_SLOTS)) luaL_error(L, "stack overflow");
    lua_pushvalue(L, source);
    lua_pushvalue(L, destination);
    lua_rawset(L, visited);

    lua_pushnil(L);
    while (lua_next(L, source)) {
        if (lua_istable(L, -1)) replace_by_copy(L, visited);
        lua_pushvalue(L, -2);
        lua_insert(L, -2);
        lua_rawset(L, destination);
    }
    if (lua_getmetatable(L, source)) {
        replace_by_copy(L, visited);
        lua_setmetatable(L, destination);
    }
}

void copy_deep(lua_State* L) {
    lua_newtable(L);  // visited map; the table of globals is never copied
    const int visited = lua_gettop(L);
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    lua_rawset(L, visited);
    lua_newtable(L);
    copy_deep_into(L, visited, 1, lua_gettop(L));
}

int table_copy(lua_State* L) {
    static const char* const modes[] = {"shallow", "deep", nullptr};
    luaL_checktype(L, 1, LUA_TTABLE);
    const int mode = luaL_checkoption(L, 2, "deep", modes);
    lua_settop(L, 1);
    if (mode == 0)
        copy_shallow(L);
    else
        copy_deep(L);
    return 1;
}

constexpr luaL_Reg TABLE_FUNCTIONS[] = {
    {"getn", table_getn}, {"maxn", table_maxn}, {"insert", table_insert}, {"remove", table_remove},
    {"setn", table_setn}, {"copy", table_copy}, {nullptr, nullptr},
};

}  // namespace

int open_table_library(lua_State* L) {
    luaL_register(L, "table", TABLE_FUNCTIONS);
    return 1;
}

}  // namespace interpreter
