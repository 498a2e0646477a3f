// VALDRUNE's memory on the machine: the 43 KiB limit and the memory error, a state that
// cannot be made, libraries that do not fit, and a script that runs out of memory.
#include <cstdlib>
#include <regex>

#include "ldevheap.h"
#include "run_fixture.h"

namespace interpreter {
namespace {

using testing::InterpreterRun;

constexpr const char* MEMORY_ERROR = "\n\rlua:not enough memory";

TEST_F(InterpreterRun, MemoryErrorShowsItsText) {
    launch("local t = {} for i = 1, 100000 do t[i] = 'x' .. i end");
    const int status = run();
    EXPECT_EQ(console, MEMORY_ERROR);
    expect_device_as_found(status);
}

TEST_F(InterpreterRun, MemoryErrorIsCaughtByPcallAndTheScriptGoesOn) {
    launch(
        "local function build() local t = {} for i = 1, 100000 do t[i] = 'x' .. i end end\n"
        "local ok, message = lib.pcall(build)\n"
        "lib.error(lib.tostring(ok) .. ':' .. message, 0)");
    const int status = run();
    EXPECT_EQ(console, std::string("false:") + MEMORY_ERROR);
    expect_device_as_found(status);
}

TEST_F(InterpreterRun, ScriptsRunUnderTheFortyThreeKibLimit) {
    launch("lib.error(lib.collectgarbage('getmemlimit'), 0)");
    run();
    EXPECT_EQ(console, "43");
}

// A script that builds data until the memory runs out stops at the same point every
// run: the count is in device bytes, placed by the heap model, whatever the host does.
TEST_F(InterpreterRun, BuildingDataUntilItFailsStopsAtTheSameByteCountEveryRun) {
    const char* script =
        "local t, n = {}, 0\n"
        "local ok, message = lib.pcall(function() while true do n = n + 1 t[n] = {n} end end)\n"
        "local used = lib.collectgarbage('count')\n"
        "t = nil lib.collectgarbage()\n"
        "lib.error(n .. ' ' .. used .. ' ' .. message, 0)";
    std::string first;
    for (int round = 0; round < 3; ++round) {
        console.clear();
        launch(script);
        run();
        if (round == 0) first = console;
        EXPECT_EQ(console, first) << "round " << round;
    }
    std::smatch m;
    ASSERT_TRUE(std::regex_match(first, m, std::regex("(\\d+) (\\d+) \n\rlua:not enough memory")))
        << first;
    EXPECT_GT(std::stoi(m[1]), 100);
    EXPECT_LT(std::stoi(m[2]), 43 * 1024);
}

// A data segment with room for `Blocks` blocks of the state: the first requests are
// met, every later one fails, as when the heap has no room left.
void* room_for_blocks(void* blocks_left, void* block, size_t, size_t new_size) {
    if (new_size == 0) {
        std::free(block);
        return nullptr;
    }
    int& left = *static_cast<int*>(blocks_left);
    if (left == 0) return nullptr;
    --left;
    return std::realloc(block, new_size);
}

template <int Blocks>
lua_State* state_with_room_for() {
    static int blocks_left;
    blocks_left = Blocks;
    return lua_newstate(room_for_blocks, &blocks_left);
}

TEST_F(InterpreterRun, StateThatCannotBeMadeIsReported) {
    // No room for the state's own block; room for it but not for its stack and tables.
    for (lua_State* (*new_state)() :
         {state_with_room_for<0>, state_with_room_for<1>, state_with_room_for<4>}) {
        console.clear();
        launch("return 1");
        const int status = run(new_state);
        EXPECT_EQ(console, "cannot create state: not enough memory");
        expect_device_as_found(status);
    }
}

// States in which the libraries do not fit: opening them raises the memory error
// outside any protected call.
lua_State* state_with_a_tiny_limit() {
    lua_State* L = luaL_newstate();
    lua_gc(L, LDEV_GCSETMEMLIMIT, 1);  // raised to just above the bytes in use
    return L;
}

lua_State* state_with_a_full_heap() {
    lua_State* L = luaL_newstate();
    // A block that takes the heap up to the stack but for a few bytes; it stays on the
    // Lua stack, so no collection frees it.
    lua_newuserdata(L, DEVICE_STACK_START - ldev_heap_break(L) - 64);
    return L;
}

TEST_F(InterpreterRun, ErrorWhileOpeningTheLibrariesEndsInThePanicText) {
    for (lua_State* (*new_state)() : {state_with_a_tiny_limit, state_with_a_full_heap}) {
        console.clear();
        launch("return 1");
        const int status = run(new_state);
        EXPECT_EQ(console, std::string("PANIC: unprotected error in call to Lua API (") +
                               MEMORY_ERROR + ")\n");
        expect_device_as_found(status);
    }
}

// The device's state without the collector stress a test build may take from its
// environment: the runs below are about the collections the full heap itself causes.
lua_State* state_without_stress() {
    lua_State* L = luaL_newstate();
    if (L) ldev_set_gc_stress(L, LdevGcStress::none);
    return L;
}

// When the heap runs out exactly inside the allocation a constructor or an old-style
// vararg call makes, the collection that frees room must keep the values that call is
// putting away. Rounds fill the heap to a different distance from its end each time, so
// some rounds run out there (which ones depends on every byte of the loop: it is kept as
// it first showed the fault).
TEST_F(InterpreterRun, NearlyFullHeapKeepsTheValuesOfTheAllocationThatRunsOut) {
    struct Build {
        const char* setup;
        const char* build;  // makes `t'
        const char* wrong;  // true when a value did not arrive
    };
    const Build builds[] = {
        {"local function three() return \"a\" .. 1, \"b\" .. 2, \"c\" .. 3 end",
         "local t = {three()}", "t[1] ~= \"a1\" or t[2] ~= \"b2\" or t[3] ~= \"c3\""},
        {"local function f(...) return arg end", "local t = f(\"x\" .. round, round)",
         "t[1] ~= \"x\" .. round or t[2] ~= round"},
    };
    for (const Build& b : builds) {
        console.clear();
        launch(std::string(b.setup) +
               "\n"
               "local bad, first = 0, 0\n"
               "for round = 1, 300 do\n"
               "  local hog = {}\n"
               "  lib.pcall(function() while true do hog[#hog + 1] = {round} end end)\n"
               "  for i = 1, round % 40 + 3 do hog[#hog] = nil end\n"
               "  lib.pcall(function()\n"
               "    " +
               b.build +
               "\n"
               "    if " +
               b.wrong +
               " then\n"
               "      bad = bad + 1\n"
               "      if first == 0 then first = round end\n"
               "    end\n"
               "  end)\n"
               "  hog = nil\n"
               "  lib.collectgarbage()\n"
               "end\n"
               "g.print(\"bad rounds: \" .. bad .. \" first \" .. first)\n");
        const int status = run(state_without_stress);
        EXPECT_EQ(console, "bad rounds: 0 first 0") << b.build;
        expect_device_as_found(status);
    }
}

}  // namespace
}  // namespace interpreter
