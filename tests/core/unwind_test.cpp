// The machine's own exceptions (program exit, exec) pass through Lua frames;
// the state stays sound for lua_close and for further use. Lua errors jump to
// their protected call when nothing lies between, and unwind when something
// does: either way the state stays sound and nothing of C++ is left behind.
#include <gtest/gtest.h>

#include <string>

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

// Raises its argument with nothing of its own alive: the plain raiser.
int raise_plain(lua_State* L) {
    lua_settop(L, 1);
    return lua_error(L);
}

// Raises while a C++ string of its own, too long to live inside the object, is
// alive: were the error to jump over this frame, the string would leak.
int raise_holding(lua_State* L) {
    const std::string held(200, 'h');
    lua_pushstring(L, held.substr(0, 4).c_str());
    return lua_error(L);
}

// Every error inside protected calls, raised on every way the core has, is
// caught with its message, and after thousands of them the collector still
// runs and the memory in use is what it was.
TEST(LuaErrors, JumpOrUnwindToTheirProtectedCall) {
    struct Case {
        const char* what;
        const char* body;  // of a function called protected; its error is printed
        const char* printed;
        int rounds = 2000;
    };
    const Case cases[] = {
        {"the plain raiser", "raise('plain')", "plain"},
        {"the virtual machine", "local x = nil; return x + 1",
         "test.lua:1: attempt to perform arithmetic on local 'x' (a nil value)"},
        {"a C function holding C++ objects", "raise_holding()", "hhhh"},
        {"a C function's argument check", "return string.rep()",
         "test.lua:1: bad argument #1 to 'rep' (string expected, got novl)"},
        {"the plain raiser called by a C function", "lib.pcall(raise, 'inner') raise('outer')",
         "outer"},
        {"an error value that is not a string", "raise(42)", "42"},
        {"out of memory inside a table's growth", "local t = {} for i = 1, 100000 do t[i] = i end",
         "\n\rlua:not enough memory", 20},
        {"out of memory while a key or string is being built",
         "local t = {} for i = 1, 100000 do t['k' .. i] = i end", "\n\rlua:not enough memory", 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LuaTestHost host;
        lua_State* L = host.state();
        lua_gc(L, LDEV_GCSETMEMLIMIT, 43);
        lua_register(L, "raise", raise_plain);
        lua_register(L, "raise_holding", raise_holding);
        ldev_set_plain_raiser(L, raise_plain);
        const std::string program = std::string("local function f() ") + c.body +
                                    " end\n"
                                    "local last\n"
                                    "for i = 1, " +
                                    std::to_string(c.rounds) +
                                    " do local ok, e = lib.pcall(f); last = e end\n"
                                    "g.print(last)";
        lua_gc(L, LUA_GCCOLLECT, 0);
        const int before = lua_gc(L, LUA_GCCOUNT, 0);
        EXPECT_EQ(host.run_source(program), "");
        EXPECT_EQ(host.output, std::string(c.printed) + "\n");
        EXPECT_TRUE(collector_runs(L));
        EXPECT_LE(lua_gc(L, LUA_GCCOUNT, 0), before + 1);
        EXPECT_EQ(lua_gettop(L), 0);
    }
}

// The host's safe point may raise an error while C++ objects of its own are
// alive: it is unwound, not jumped over, and the script's pcall catches it.
TEST(LuaErrors, FromTheSafePointAreUnwound) {
    LuaTestHost host;
    lua_State* L = host.state();
    static int calls;
    calls = 0;
    ldev_set_safepoint(
        L,
        [](lua_State* L, void*, uint32_t) {
            const std::string held(200, 's');
            if (++calls % 3 == 0) luaL_error(L, "%s", held.substr(0, 5).c_str());
        },
        nullptr, 64);
    ldev_set_plain_raiser(L, raise_plain);
    EXPECT_EQ(host.run_source("local caught = 0\n"
                              "for i = 1, 300 do\n"
                              "  local ok, e = lib.pcall(function() for j = 1, 100 do end end)\n"
                              "  if not ok and e == 'sssss' then caught = caught + 1 end\n"
                              "end\n"
                              "g.print(caught > 0)"),
              "");
    ldev_set_safepoint(L, nullptr, nullptr);
    EXPECT_EQ(host.output, "true\n");
    EXPECT_TRUE(collector_runs(L));
}

}  // namespace
