// The machine's own exceptions (program exit, exec) pass through Lua frames;
// the state stays sound for lua_close and for further use.
#include <gtest/gtest.h>

#include "lua_test_host.h"

namespace {

struct MachineExit {
    int code;
};

int exit_program(lua_State* L) {
    throw MachineExit{static_cast<int>(lua_tointeger(L, 1))};
}

// Leaves open upvalues, pcalls and C calls on the way to the exception.
const char* const PROGRAM = R"(
  local function deep(n)
    local captured = n
    local f = function() return captured end
    if n == 0 then return lib.pcall(exit_program, 7) end
    return lib.pcall(deep, n - 1), f
  end
  return deep(20)
)";

TEST(ForeignExceptions, PassThroughProtectedCalls) {
    LuaTestHost host;
    lua_State* L = host.state();
    lua_register(L, "exit_program", exit_program);
    int top = lua_gettop(L);
    try {
        host.run_source(PROGRAM);  // a lua_pcall, and 21 lib.pcall inside
        FAIL() << "the exception was caught by Lua";
    } catch (const MachineExit& e) {
        EXPECT_EQ(e.code, 7);
    }
    EXPECT_EQ(lua_gettop(L), top);
    // The state keeps working: errors, protected calls and collection.
    EXPECT_EQ(
        host.run_source("lib.collectgarbage() local ok, e = lib.pcall(error, 'x') g.print(ok, e)"),
        "");
    EXPECT_EQ(host.output, "false\tx\n");
}

TEST(ForeignExceptions, PassThroughAnUnprotectedCall) {
    LuaTestHost host;
    lua_State* L = host.state();
    lua_register(L, "exit_program", exit_program);
    lua_getglobal(L, "exit_program");
    lua_pushinteger(L, 3);
    EXPECT_THROW(lua_call(L, 1, 0), MachineExit);
    EXPECT_EQ(lua_gettop(L), 0);
    EXPECT_EQ(host.run_source("g.print(1 + 1)"), "");
    EXPECT_EQ(host.output, "2\n");
}

// Garbage made now is collected: nothing left the collector blocked.
bool collector_runs(lua_State* L) {
    auto bytes = [L] { return lua_gc(L, LUA_GCCOUNT, 0) * 1024 + lua_gc(L, LUA_GCCOUNTB, 0); };
    lua_gc(L, LUA_GCCOLLECT, 0);
    for (int i = 0; i < 50; i++) {
        lua_newtable(L);
        lua_pop(L, 1);
    }
    const int dirty = bytes();
    lua_gc(L, LUA_GCCOLLECT, 0);
    return bytes() < dirty;
}

const char* exit_while_reading(lua_State*, void*, size_t*) {
    throw MachineExit{5};
}

int collect(lua_State* L) {
    lua_gc(L, LUA_GCCOLLECT, 0);
    return 0;
}

// The collector is blocked while it collects and while a chunk loads; an exception out
// of a finalizer or out of the chunk's reader ends that scope too.
TEST(ForeignExceptions, LeaveTheCollectorRunning) {
    {
        LuaTestHost host;
        lua_State* L = host.state();
        lua_newuserdata(L, 4);
        lua_newtable(L);
        lua_pushcfunction(L, exit_program);
        lua_setfield(L, -2, "__gc");
        lua_setmetatable(L, -2);
        lua_pop(L, 1);
        lua_pushcfunction(L, collect);
        EXPECT_THROW(lua_pcall(L, 0, 0, 0), MachineExit);
        EXPECT_TRUE(collector_runs(L)) << "after a finalizer";
    }
    {
        LuaTestHost host;
        lua_State* L = host.state();
        EXPECT_THROW(lua_load(L, exit_while_reading, nullptr, "MAIN"), MachineExit);
        EXPECT_TRUE(collector_runs(L)) << "after a load";
    }
}

}  // namespace
