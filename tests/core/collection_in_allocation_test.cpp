// The collector runs inside the allocator, so any allocation of the core may
// collect. Each script here exercises one place where the core allocates
// while a live value is out of the collector's sight (above the stack top,
// only in a C local, behind a pointer into a collector list, or stored into
// a black object without a barrier), and fails when that value is lost. The
// stress modes make every growing allocation collect (a full collection, or
// one incremental step), so the fault shows every run instead of only when
// the heap happens to run out at that allocation.
#include <gtest/gtest.h>

#include <string>

#include "lua_test_host.h"

namespace {

struct Case {
    const char* name;
    const char* source;  // raises an error that says what was lost
};

const Case CASES[] = {
    // A constructor with a multiple-result last item: the values lie above
    // the frame's top while the array part is made.
    {"ConstructorWithAMultipleResultLastItem", R"lua(
      local function three() return "a" .. 1, "b" .. 2, "c" .. 3 end
      local function pass(...) return {...} end
      local function check(t, what)
        if t[1] ~= "a1" or t[2] ~= "b2" or t[3] ~= "c3" then
          lib.error(what .. ": " .. lib.tostring(t[1]) .. " " .. lib.tostring(t[2]) .. " " ..
                    lib.tostring(t[3]), 0)
        end
      end
      for round = 1, 40 do
        check({three()}, "{f()}")
        check(pass(three()), "{...}")
        check({lib.unpack({three()})}, "{unpack(t)}")
        local t = {"a" .. 1, three()}
        if t[1] ~= "a1" then lib.error("{x, f()}: first item lost", 0) end
        check({t[2], t[3], t[4]}, "{x, f()}")
      end
    )lua"},
    // The `arg' table of an old-style vararg function is only in the
    // interpreter's hands while its field "n" is made.
    {"OldStyleVarargTable", R"lua(
      local function f(...) return arg end
      for round = 1, 40 do
        local t = f("x" .. round, round)
        if t[1] ~= "x" .. round or t[2] ~= round then
          lib.error("arg lost in round " .. round, 0)
        end
      end
    )lua"},
    // A new upvalue is linked into the list of open upvalues while a dead
    // one above it is swept: it must still be closed when its frame ends.
    // The new closure replaces the only one that held the dead upvalue.
    {"NewUpvalueBelowADeadOpenOne", R"lua(
      local function make(round)
        local a = "a" .. round
        local b = "b" .. round
        local f = function() return b end
        f = function() return a end
        return f
      end
      local function overwrite(p, q, r, s, t, u) return p end
      for round = 1, 40 do
        local get = make(round)
        overwrite("p", "q", "r", "s", "t", "u")
        if get() ~= "a" .. round then
          lib.error("upvalue lost in round " .. round .. ": " .. lib.tostring(get()), 0)
        end
      end
    )lua"},
    // A new closure is in its register (so reachable) before its upvalues
    // are made; a collection step may blacken it in between.
    {"ClosureFilledAfterItIsReachable", R"lua(
      local keep = {}
      for round = 1, 300 do
        local a, b = "a" .. round, {round}
        keep[round] = function() return a, b end
      end
      for round = 1, 300 do
        local a, b = keep[round]()
        if a ~= "a" .. round or b[1] ~= round then
          lib.error("closure lost an upvalue in round " .. round, 0)
        end
      end
    )lua"},
    // A new thread is made in three allocations: the collections in the
    // later two must neither free it nor meet it without its stack.
    {"NewThread", R"lua(
      local threads = {}
      for round = 1, 30 do
        threads[round] = coroutine.create(function(a) return a .. round end)
      end
      for round = 1, 30 do
        local ok, result = coroutine.resume(threads[round], "x")
        if not ok or result ~= "x" .. round then
          lib.error("thread " .. round .. ": " .. lib.tostring(result), 0)
        end
      end
    )lua"},
    // Values pushed at the top of a stack that has to grow for them: an
    // error message, a metamethod and its operands, a called object's
    // arguments, each from a frame at every distance from the stack's end.
    {"PushesThatGrowTheStack", R"lua(
      local stored = {}
      local mt = {
        __index = function(t, k) return k .. "!" end,
        __newindex = function(t, k, v) stored[k] = v .. "?" end,
        __add = function(x, y) return "sum" end,
        __call = function(self, p, q, r) return r end,
      }
      local obj = lib.setmetatable({}, mt)
      local probes = {
        function() local t = nil return t.field end,
        function() return obj["k" .. 1] end,
        function() obj.v = "v" .. 1 return stored.v end,
        function() return obj + 1 end,
        function() return obj(1, 2, "r" .. 3) end,
      }
      local expected = {"attempt to index local 't' %(a nil value%)", "^k1!$", "^v1%?$",
                        "^sum$", "^r3$"}
      -- Each level of down holds `pad' extra arguments (a vararg function
      -- keeps them below its frame), so that over the depths and pads the
      -- probe's frame meets the stack's end at every distance. No C function
      -- runs at the bottom: its call would keep 20 slots free above it.
      local fill = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}
      local function down(n, probe, ...)
        if n > 0 then return (down(n - 1, probe, ...)) end
        return (probe())
      end
      local failures = ""
      for i = 1, #probes do
        -- a thread of its own for each probe, whose stack starts small
        coroutine.wrap(function()
          for depth = 0, 30 do
            for pad = 0, 7 do
              stored.v = nil
              local ok, result = lib.pcall(down, depth, probes[i], lib.unpack(fill, 1, pad))
              result = lib.tostring(result)
              if not string.find(result, expected[i]) then
                failures = failures .. "probe " .. i .. " at depth " .. depth .. ": " .. result .. "; "
                return
              end
            end
          end
        end)()
      end
      if failures ~= "" then lib.error(failures, 0) end
    )lua"},
};

class CollectionInAllocation : public testing::TestWithParam<std::tuple<Case, LdevGcStress>> {};

TEST_P(CollectionInAllocation, KeepsEveryLiveValue) {
    const auto& [c, mode] = GetParam();
    LuaTestHost host;
    if (!ldev_set_gc_stress(host.state(), mode))
        GTEST_SKIP() << "this build has no collector stress switch";
    EXPECT_EQ(host.run_source(c.source), "");
    ldev_set_gc_stress(host.state(), LdevGcStress::none);
}

std::string case_name(const testing::TestParamInfo<std::tuple<Case, LdevGcStress>>& info) {
    const auto& [c, mode] = info.param;
    return std::string(c.name) + (mode == LdevGcStress::full ? "_Full" : "_Step");
}

INSTANTIATE_TEST_SUITE_P(StressModes, CollectionInAllocation,
                         testing::Combine(testing::ValuesIn(CASES),
                                          testing::Values(LdevGcStress::full, LdevGcStress::step)),
                         case_name);

}  // namespace
