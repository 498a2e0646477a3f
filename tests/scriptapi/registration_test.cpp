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
    lua_pushnil(L);
    while (lua_next(L, 1) != 0) {
        EXPECT_EQ(lua_type(L, -1), LUA_TFUNCTION);
        EXPECT_TRUE(lua_iscfunction(L, -1));
        EXPECT_EQ(lua_getupvalue(L, -1, 1), nullptr);
        names.insert(lua_tostring(L, -2));
        lua_pop(L, 1);
    }
    EXPECT_EQ(names, FUNCTION_NAMES);
    lua_getfield(L, LUA_REGISTRYINDEX, "_LOADED");
    lua_getfield(L, -1, "g");
    EXPECT_TRUE(lua_rawequal(L, 1, -1));
}

TEST_F(ScriptApiTest, ReplacingAFieldChangesNoOtherFunction) {
    lua_getglobal(L, "g");
    lua_pushnil(L);
    lua_setfield(L, -2, "print");
    lua_settop(L, 0);
    call("curseur", {1.0, 1.0});
    console.clear();
    call("pixl", {1.0, 1.0, 1.0});
    EXPECT_EQ(number("tstpixel", {1.0, 1.0}), 1);
}

}  // namespace
}  // namespace scriptapi::testing
