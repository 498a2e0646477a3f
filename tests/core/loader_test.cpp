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

std::vector<uint8_t> from_hex(const std::string& hex) {
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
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

// A string of length 0 stands for "no text"; only a source name may be absent.
TEST(ChunkLoader, AbsentStringsAreMalformedExceptTheSourceName) {
    LuaTestHost host;
    ChunkFunction constant;
    constant.constants = {ChunkConstant::absent_str()};
    ChunkFunction local;
    local.local_names = {std::nullopt};
    ChunkFunction upvalue;
    upvalue.nups = 1;
    upvalue.upvalue_names = {std::nullopt};
    // GETGLOBAL of an absent constant, as a 48-byte chunk found by fuzzing.
    const std::vector<uint8_t> found = from_hex(
        "1b4c7561510001020204040003003d720000000000000002"
        "030200050000001e00800001000400000000000000000000");
    for (const std::vector<uint8_t>& chunk :
         {build_chunk(constant), build_chunk(local), build_chunk(upvalue), found})
        EXPECT_EQ(load_error(host, chunk), "MAIN: bad string in precompiled chunk");

    // The empty text is a string of length 1 (its terminator), and is fine everywhere.
    constant.constants = {ChunkConstant::str("")};
    local.local_names = {""};
    upvalue.upvalue_names = {""};
    for (const ChunkFunction& f : {constant, local, upvalue})
        EXPECT_EQ(load_error(host, build_chunk(f)), "");
}

// Upvalue names come for every upvalue or for none (a stripped chunk, whose
// messages say '?'); the checker refuses any other count (hostile_chunk_test).
TEST(ChunkLoader, AnErrorNamesAnUpvalueFromTheNamesList) {
    const char* const expected[] = {"upvalue 'b'", "upvalue '?'"};
    for (int stripped = 0; stripped < 2; stripped++) {
        LuaTestHost host;
        ChunkFunction f;  // calls its second upvalue, which is nil
        f.nups = 2;
        if (!stripped) f.upvalue_names = {"a", "b"};
        f.code = {op_abc(op::GETUPVAL, 0, 1, 0), op_abc(op::CALL, 0, 1, 1),
                  op_abc(op::RETURN, 0, 1, 0)};
        const std::string error = host.run_chunk(build_chunk(f));
        EXPECT_NE(error.find(expected[stripped]), std::string::npos) << error;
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
