// Loading binary chunks: the exact header, the 16-bit layout, the texts of
// every load error, the instruction check with its console warning, and the
// naming rule of messages.
#include <gtest/gtest.h>

#include "chunk_builder.h"
#include "lcompile.h"
#include "lua_test_host.h"

namespace {

std::string load_error(LuaTestHost& host, const std::vector<uint8_t>& chunk,
                       const char* name = "MAIN") {
    lua_State* L = host.state();
    int status = ldev_load_chunk(L, chunk.data(), static_cast<uint16_t>(chunk.size()), name);
    std::string text = status == 0 ? "" : lua_tostring(L, -1);
    lua_pop(L, 1);
    return text;
}

std::vector<uint8_t> compiled(const std::string& source) {
    CompileResult result = compile_script(source, "t.lua");
    EXPECT_TRUE(result.ok()) << result.error;
    return result.chunk;
}

TEST(ChunkLoader, EveryHeaderByteIsChecked) {
    LuaTestHost host;
    const std::vector<uint8_t> good = compiled("return 1");
    ASSERT_EQ(load_error(host, good), "");
    for (size_t i = 0; i < 12; i++) {
        std::vector<uint8_t> chunk = good;
        chunk[i] ^= 0x40;
        EXPECT_EQ(load_error(host, chunk), "MAIN: bad header in precompiled chunk") << "byte " << i;
    }
}

TEST(ChunkLoader, ShortInputEndsUnexpectedly) {
    LuaTestHost host;
    const std::vector<uint8_t> good = compiled("local t = {1, 'two', 3.5} return t");
    for (size_t size : {size_t{0}, size_t{5}, size_t{12}, good.size() / 2, good.size() - 1}) {
        std::vector<uint8_t> chunk(good.begin(), good.begin() + static_cast<long>(size));
        EXPECT_EQ(load_error(host, chunk), "MAIN: unexpected end in precompiled chunk") << size;
    }
}

TEST(ChunkLoader, SourceTextIsNotAccepted) {
    LuaTestHost host;
    std::string text = "g.print('hello, world')";
    EXPECT_EQ(load_error(host, std::vector<uint8_t>(text.begin(), text.end())),
              "MAIN: bad header in precompiled chunk");
}

TEST(ChunkLoader, BadFieldsGiveTheirReasons) {
    LuaTestHost host;
    std::vector<uint8_t> negative = build_chunk({});
    negative[14] = 0xFF;  // line defined, just after the absent source name
    negative[15] = 0xFF;
    EXPECT_EQ(load_error(host, negative), "MAIN: bad integer in precompiled chunk");

    ChunkFunction bad_constant;
    bad_constant.constants.push_back(ChunkConstant{2, 0, false, {}});  // light userdata
    EXPECT_EQ(load_error(host, build_chunk(bad_constant)),
              "MAIN: bad constant in precompiled chunk");

    ChunkFunction bad_code;
    bad_code.code = {op_abc(0, 0, 200, 0), op_abc(30, 0, 1, 0)};  // MOVE from beyond the frame
    EXPECT_EQ(load_error(host, build_chunk(bad_code)), "MAIN: bad code in precompiled chunk");
    EXPECT_EQ(host.console, "bad code");
}

ChunkFunction nested(int depth) {
    ChunkFunction f;
    if (depth > 1) f.functions.push_back(nested(depth - 1));
    return f;
}

TEST(ChunkLoader, NestingIsLimitedTo200) {
    LuaTestHost host;
    EXPECT_EQ(load_error(host, build_chunk(nested(200))), "");
    EXPECT_EQ(load_error(host, build_chunk(nested(201))),
              "MAIN: code too deep in precompiled chunk");
}

TEST(ChunkLoader, CheckerKnowsTheExtraInstructions) {
    LuaTestHost host;
    struct Case {
        uint32_t instruction;
        bool accepted;
    };
    const Case cases[] = {
        {op_abc(38, 0, 0, 0), true},      // SHOW
        {op_abc(38, 0, 1, 0), false},     // SHOW uses no B
        {op_abc(46, 0, 511, 511), true},  // BITMAP: operands used, not range-checked
        {op_abc(42, 1, 0, 0), true},      // FLOOR R(1) := floor(R(0))
        {op_abc(42, 1, 5, 0), false},     // FLOOR from a register beyond the frame
        {op_abc(41, 9, 0, 0), false},     // KEY into a register beyond the frame
        {op_abc(47, 0, 0, 0), false},     // no opcode 47
    };
    for (const Case& c : cases) {
        ChunkFunction f;
        f.code = {c.instruction, op_abc(30, 0, 1, 0)};
        EXPECT_EQ(load_error(host, build_chunk(f)).empty(), c.accepted)
            << std::hex << c.instruction;
    }
}

TEST(ChunkLoader, NamesFollowTheMessageRule) {
    LuaTestHost host;
    std::vector<uint8_t> chunk = {0x1B, 'L', 'u', 'a', 0x50};
    chunk.resize(12);
    EXPECT_EQ(load_error(host, chunk, "@demo.lua"), "demo.lua: bad header in precompiled chunk");
    EXPECT_EQ(load_error(host, chunk, "=stdin"), "stdin: bad header in precompiled chunk");
    EXPECT_EQ(load_error(host, chunk, "\x1bLua"), "binary string: bad header in precompiled chunk");
}

TEST(ChunkLoader, VectorsAreBoundedByDeviceSizes) {
    LuaTestHost host;
    ChunkFunction f;  // 10922 constants of 6 device bytes pass 64 KiB
    f.constants.assign(10922, ChunkConstant::nil());
    EXPECT_EQ(load_error(host, build_chunk(f)), "memory allocation error: block too big");
    // 10921 fit the size, but not the device's heap of about 56 KiB.
    f.constants.assign(10921, ChunkConstant::nil());
    EXPECT_EQ(load_error(host, build_chunk(f)), "\n\rlua:not enough memory");
    f.constants.assign(5000, ChunkConstant::nil());
    EXPECT_EQ(load_error(host, build_chunk(f)), "");
}

TEST(ChunkLoader, ChunksRunWithTheirSourceNameInErrors) {
    LuaTestHost host;
    EXPECT_EQ(host.run_source("local x = nil\nreturn x.y", "game.lua"),
              "game.lua:2: attempt to index local 'x' (a nil value)");
    EXPECT_EQ(host.run_source("g.print('a' .. 1)"), "");
    EXPECT_EQ(host.output, "a1\n");
}

}  // namespace
