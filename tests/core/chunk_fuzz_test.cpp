// Damaged chunks must never take the host down or reach memory the script
// does not own: compiled programs with bytes changed at random are loaded
// and, when the loader accepts them, run for a bounded number of
// instructions. The sanitizer build turns any stray access into a failure.
#include <gtest/gtest.h>

#include <random>

#include "lcompile.h"
#include "lua_test_host.h"

namespace {

struct OutOfTime {};

void stop_after_budget(lua_State*, void* user, uint32_t instructions) {
    uint64_t& left = *static_cast<uint64_t*>(user);
    if (left <= instructions) throw OutOfTime{};
    left -= instructions;
}

const char* const SEED_PROGRAM = R"(
  local t, s = {}, ""
  for i = 1, 20 do t[i] = i * 2 s = s .. string.char(65 + i % 26) end
  local function f(a, ...) local n = lib.select("#", ...) return a and n or -n end
  local obj = lib.setmetatable({}, {__index = function(_, k) return k end})
  __dev.setx(3) __dev.bitmap(4, s) __dev.scrollx(t[1], 2)
  g.print(f(1, 2, 3), obj.x, #s, __dev.floor(t[3] / 7), __dev.key(t[2]))
  while t[1] < 100 do t[1] = t[1] + 1 end
  return t
)";

TEST(ChunkFuzz, DamagedChunksFailSafely) {
    CompileResult seed = compile_script(SEED_PROGRAM, "fuzz.lua");
    ASSERT_TRUE(seed.ok()) << seed.error;
    std::mt19937 random(20261222);
    int loaded = 0;
    for (int round = 0; round < 3000; round++) {
        std::vector<uint8_t> chunk = seed.chunk;
        int changes = 1 + static_cast<int>(random() % 4);
        for (int c = 0; c < changes; c++) {
            size_t at = 12 + random() % (chunk.size() - 12);
            chunk[at] = static_cast<uint8_t>(random() & 0xFF);
        }
        if (random() % 8 == 0) chunk.resize(12 + random() % (chunk.size() - 12));
        LuaTestHost host;
        uint64_t budget = 20000;
        ldev_set_safepoint(host.state(), stop_after_budget, &budget, 500);
        lua_State* L = host.state();
        if (ldev_load_chunk(L, chunk.data(), static_cast<uint16_t>(chunk.size()), "MAIN") != 0) {
            lua_pop(L, 1);
            continue;
        }
        loaded++;
        try {
            lua_pcall(L, 0, 0, 0);
        } catch (const OutOfTime&) {
        }
    }
    EXPECT_GT(loaded, 100);  // enough damaged chunks got past the loader to run
}

}  // namespace
