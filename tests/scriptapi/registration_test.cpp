// The table g as registered.
#include <set>

#include "api_fixture.h"

namespace scriptapi::testing {
namespace {

const std::set<std::string> FUNCTION_NAMES = {
    "letter",  "copypage", "print2", "pixl",     "tstpixel", "setcolor", "ligne", "math",  "random",
    "curseur", "wait",     "fill",   "inputnum", "picture",  "save",     "misc",  "print",
};

TEST_F(ScriptApiTest, GHoldsTheSeventeenFunctionsAndIsTheLoadedModule) {
    lua_getglobal(L, "g");
    std::set<std::string> names;
    // A nil key starts the traversal. g must stay at index 1, because lua_next pushes the key and
    // value above it.
    lua_pushnil(L);
    while (lua_next(L, 1) != 0) {
        EXPECT_EQ(lua_type(L, -1), LUA_TFUNCTION);
        EXPECT_TRUE(lua_iscfunction(L, -1));
        // For a function without upvalues this returns null and pushes nothing, so the single pop
        // below removes just the value and leaves the key for the next step.
        EXPECT_EQ(lua_getupvalue(L, -1, 1), nullptr);
        names.insert(lua_tostring(L, -2));
        lua_pop(L, 1);
    }
    EXPECT_EQ(names, FUNCTION_NAMES);
    lua_getfield(L, LUA_REGISTRYINDEX, "_LOADED");
    lua_getfield(L, -1, "g");
    // Raw equality means the same table, not one with equal fields.
    EXPECT_TRUE(lua_rawequal(L, 1, -1));
}

// Runs under lua_cpcall, so that running out of memory comes back as a status and a message on the
// stack.
int make_large_table(lua_State* L) {
    lua_createtable(L, 1000, 0);
    return 0;
}

// The context rides in the core's device state: no registry entry, no device byte, and the
// allocator still keeps the memory limit of its state.
TEST_F(ScriptApiTest, TheContextTakesNoDeviceMemory) {
    lua_State* fresh = luaL_newstate();
    // The first count is in kilobytes and the second is the remainder; together they give exact
    // bytes, so even a tiny allocation by the context would show.
    const int bytes = lua_gc(fresh, LUA_GCCOUNT, 0) * 1024 + lua_gc(fresh, LUA_GCCOUNTB, 0);
    const uint16_t heap_break = ldev_heap_break(fresh);
    set_interpreter_context(fresh, &context);
    EXPECT_EQ(&interpreter_context(fresh), &context);
    EXPECT_EQ(lua_gc(fresh, LUA_GCCOUNT, 0) * 1024 + lua_gc(fresh, LUA_GCCOUNTB, 0), bytes);
    EXPECT_EQ(ldev_heap_break(fresh), heap_break);
    lua_pushnil(fresh);
    EXPECT_EQ(lua_next(fresh, LUA_REGISTRYINDEX), 0);  // the registry is still empty

    lua_gc(fresh, LDEV_GCSETMEMLIMIT, 1);
    EXPECT_NE(lua_cpcall(fresh, make_large_table, nullptr), 0);
    EXPECT_STREQ(lua_tostring(fresh, -1), "\n\rlua:not enough memory");
    lua_close(fresh);
}

TEST_F(ScriptApiTest, ReplacingAFieldChangesNoOtherFunction) {
    lua_getglobal(L, "g");
    lua_pushnil(L);
    // The functions called below must not depend on looking up print in g.
    lua_setfield(L, -2, "print");
    lua_settop(L, 0);
    call("curseur", {1.0, 1.0});
    console.clear();
    call("pixl", {1.0, 1.0, 1.0});
    EXPECT_EQ(number("tstpixel", {1.0, 1.0}), 1);
}

}  // namespace
}  // namespace scriptapi::testing
