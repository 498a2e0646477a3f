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

}  // namespace
