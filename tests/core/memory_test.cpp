// Memory as the device has it: device-sized accounting, the heap of the
// data segment with 16-bit addresses, the memory limit and the collector
// requests.
#include <gtest/gtest.h>

#include "lua_test_host.h"

namespace {

int bytes_in_use(lua_State* L) {
    return lua_gc(L, LUA_GCCOUNT, 0) * 1024 + lua_gc(L, LUA_GCCOUNTB, 0);
}

TEST(DeviceMemory, ObjectsCostTheirDeviceSize) {
    LuaTestHost host;
    lua_State* L = host.state();
    lua_gc(L, LUA_GCCOLLECT, 0);
    lua_gc(L, LUA_GCSTOP, 0);
    int before = bytes_in_use(L);
    lua_newtable(L);
    for (int i = 1; i <= 1000; i++) {
        lua_pushnumber(L, static_cast<lua_Number>(i));
        lua_rawseti(L, -2, i);
    }
    EXPECT_EQ(bytes_in_use(L) - before, 18 + 1024 * 6);  // the table and 1024 six-byte slots
    before = bytes_in_use(L);
    lua_pushstring(L, "twelve chars");
    EXPECT_EQ(bytes_in_use(L) - before, 10 + 12 + 1);  // header, bytes and NUL
    lua_settop(L, 0);
}

// Every allocation of the core passes the heap with its device size: the
// heap's blocks hold what the collector counts plus their headers and
// rounding (2 to 5 bytes each), through a run that makes and frees every
// kind of object.
void expect_heap_holds_the_count(lua_State* L) {
    size_t counted = static_cast<size_t>(bytes_in_use(L));
    size_t used = ldev_heap_used(L), blocks = ldev_heap_blocks(L);
    EXPECT_GE(used, counted + 2 * blocks);
    EXPECT_LE(used, counted + 5 * blocks);
}

TEST(DeviceMemory, EveryAllocationIsCountedAndPlaced) {
    LuaTestHost host;
    lua_State* L = host.state();
    expect_heap_holds_the_count(L);
    ASSERT_EQ(host.run_source(R"(
    local keep = {}
    for i = 1, 300 do
      local t = {i, x = "s" .. i, [i * 1.5] = true}
      local up = i
      keep[i % 50 + 1] = function() return up + #t end
      t[#t + 1] = string.rep("ab", i % 7) .. i
    end
    local co = lib.pcall(error, {})
    g.print(#keep)
  )"),
              "");
    expect_heap_holds_the_count(L);
    lua_newuserdata(L, 100);
    lua_newthread(L);
    lua_pushcclosure(
        L, [](lua_State*) { return 0; }, 0);
    expect_heap_holds_the_count(L);
    lua_settop(L, 0);
    lua_gc(L, LUA_GCCOLLECT, 0);
    expect_heap_holds_the_count(L);
}

TEST(DeviceMemory, ObjectsHaveSixteenBitAddressesInTheHeap) {
    LuaTestHost host;
    lua_State* L = host.state();
    uint16_t start = ldev_heap_break(L);
    lua_createtable(L, 4000, 0);
    uint16_t first = ldev_device_address(L, -1);
    lua_newtable(L);
    uint16_t second = ldev_device_address(L, -1);
    EXPECT_GE(first, 4400);
    EXPECT_LT(first, 0xF000);
    EXPECT_NE(first, second);
    EXPECT_EQ(first % 2, 0);
    EXPECT_GE(ldev_heap_break(L), start + 4000 * 6);  // the big table raised the break
    lua_settop(L, 0);
    lua_gc(L, LUA_GCCOLLECT, 0);
    EXPECT_LT(ldev_heap_break(L), start + 4000 * 6);  // and freeing it gave the room back
}

TEST(DeviceMemory, TheLimitFailsAllocationsWithTheMemoryError) {
    LuaTestHost host;
    lua_State* L = host.state();
    EXPECT_EQ(lua_gc(L, LDEV_GCSETMEMLIMIT, 43), 43);
    EXPECT_EQ(host.run_source(R"(
    local ok, e = lib.pcall(function() local t = {} for i = 1, 100000 do t[i] = {} end end)
    g.print(ok, e == "\n\rlua:not enough memory")
    local t = {} for i = 1, 1000 do t[i] = i end  -- garbage of the failed attempt is collected
    g.print(#t)
  )"),
              "");
    EXPECT_EQ(host.output, "false\ttrue\n1000\n");
    EXPECT_LT(bytes_in_use(L), 43 * 1024);
}

TEST(DeviceMemory, LimitRequestsUseSixteenBitArithmetic) {
    LuaTestHost host;
    lua_State* L = host.state();
    EXPECT_EQ(lua_gc(L, LDEV_GCSETMEMLIMIT, 64), 0);  // 64 * 1024 is 0 in 16 bits: no limit
    EXPECT_EQ(lua_gc(L, LDEV_GCGETMEMLIMIT, 0), 0);
    lua_gc(L, LUA_GCCOLLECT, 0);
    int in_use = bytes_in_use(L);
    int raised = lua_gc(L, LDEV_GCSETMEMLIMIT, 65);  // 1 KiB, below what is in use
    EXPECT_EQ(raised, in_use / 1024 + 1);
    EXPECT_EQ(lua_gc(L, LDEV_GCGETMEMLIMIT, 0), raised);
    EXPECT_EQ(lua_gc(L, 10, 0), -1);
}

TEST(DeviceMemory, CollectorBlockedUntilRestartOrAnError) {
    LuaTestHost host;
    EXPECT_EQ(host.run_source(R"(
    lib.collectgarbage("collect")
    lib.collectgarbage("stop")
    for i = 1, 200 do local t = {i, i} end
    local dirty = lib.collectgarbage("count")
    lib.collectgarbage("collect")
    local stepped = lib.collectgarbage("step")
    g.print(lib.collectgarbage("count") == dirty, stepped)   -- blocked: nothing collected
    lib.pcall(error, "x")                                    -- an error unblocks it
    lib.collectgarbage("collect")
    g.print(lib.collectgarbage("count") < dirty)
    lib.collectgarbage("stop")
    lib.collectgarbage("restart")
    for i = 1, 200 do local t = {i, i} end
    lib.collectgarbage("collect")
    g.print(lib.collectgarbage("count") < dirty)
  )"),
              "");
    EXPECT_EQ(host.output, "true\ttrue\ntrue\ntrue\n");
}

TEST(DeviceMemory, FillingMemoryStopsAtTheSameByteCountEveryRun) {
    std::string first;
    for (int run = 0; run < 3; run++) {
        LuaTestHost host;
        lua_gc(host.state(), LDEV_GCSETMEMLIMIT, 43);
        ASSERT_EQ(host.run_source(R"(
      local t, n = {}, 0
      local ok = lib.pcall(function() while true do n = n + 1 t[n] = {n, "s" .. n} end end)
      g.print(ok, n, lib.collectgarbage("count") * 1024)
    )"),
                  "");
        if (run == 0) first = host.output;
        EXPECT_EQ(host.output, first);
    }
}

}  // namespace
