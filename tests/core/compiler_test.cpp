// The compiler: the device's extra instructions in source, its limits as
// compile errors with file and line, and the nimbaro compile command.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "lcompile.h"
#include "lua_test_host.h"
#include "tests/support/temp_folder.h"

namespace {

// Gives "" for source that compiles, which the nesting test relies on for its accepted depths.
std::string error_of(const std::string& source) {
    return compile_script(source, "game.lua").error;
}

TEST(Compiler, ExtraInstructionsCompileToTheirOpcodes) {
    CompileResult r = compile_script(
        "local k = __dev.key(36)\n__dev.show()\n__dev.bitmap(2, 'x')\nreturn __dev.floor(k)",
        "t.lua", true);
    ASSERT_TRUE(r.ok()) << r.error;
    for (const char* name : {"KEY", "SHOW", "BITMAP", "FLOOR"})
        EXPECT_NE(r.listing.find(name), std::string::npos) << name << "\n" << r.listing;
    // The constant 36 of the first line comes before these two, so 2 and 'x' are K1 and K2.
    EXPECT_NE(r.listing.find("BITMAP    0 K1 K2\t; 2 \"x\""), std::string::npos) << r.listing;
}

TEST(Compiler, MisusedExtraInstructionsAreErrorsWithTheirLine) {
    struct Case {
        const char* source;
        const char* error;
    };
    const Case cases[] = {
        {"local x = 1\n__dev.show(1)", "game.lua:2: too many arguments to '__dev.show'"},
        {"__dev.scrollx(1)", "game.lua:1: too few arguments to '__dev.scrollx'"},
        {"\n\nlocal x = __dev.show()", "game.lua:3: '__dev.show' gives no value"},
        {"__dev.key(1)", "game.lua:1: the value of '__dev.key' is not used"},
        {"__dev.blink()", "game.lua:1: unknown device instruction '__dev.blink'"},
        {"local d = __dev", "game.lua:1: '__dev' is reserved for device instructions"},
        {"local __dev = 1", "game.lua:1: '__dev' is reserved for device instructions"},
        {"function __dev.show() end", "game.lua:1: '__dev' is reserved for device instructions"},
        {"__dev.show 'x'", "game.lua:1: '(' expected after '__dev.show'"},
        {"__dev:show()", "game.lua:1: '__dev' is reserved for device instructions"},
        // The line is that of the `__dev` use, wherever the token that shows the fault is.
        {"local x = __dev.show()\n\nlocal y = x", "game.lua:1: '__dev.show' gives no value"},
        {"local k = __dev.key\n\nlocal y = 2", "game.lua:1: '(' expected after '__dev.key'"},
        {"__dev.key(1)\n\nlocal y = 2", "game.lua:1: the value of '__dev.key' is not used"},
        {"local d = __dev\n\nlocal y = 2", "game.lua:1: '__dev' is reserved"},
        {"local __dev\n\n= 1", "game.lua:1: '__dev' is reserved"},
        {"x = 1\n__dev.show(1,\n\n2)", "game.lua:2: too many arguments to '__dev.show'"},
        {"__dev.scrollx(1\n\n)", "game.lua:1: too few arguments to '__dev.scrollx'"},
        {"__dev.\n\nblink()", "game.lua:1: unknown device instruction '__dev.blink'"},
        {"local y = 1 +\n  __dev.setx(2)\n\nlocal z", "game.lua:2: '__dev.setx' gives no value"},
    };
    for (const Case& c : cases) {
        std::string error = error_of(c.source);
        // Only as much of the message as the case spells out is compared, so the shorter "'__dev'
        // is reserved" also matches the full sentence.
        EXPECT_EQ(error.substr(0, std::string(c.error).size()), c.error) << c.source << "\n"
                                                                         << error;
    }
}

TEST(Compiler, WhatTheChunkFormatCannotHoldIsAnError) {
    std::string many_constants = "local t = {\n";
    // The numbers all differ and are exact in single precision, so no two can share a constant and
    // the table needs 11000 of them.
    for (int i = 0; i < 11000; i++) many_constants += std::to_string(i) + ".5,\n";
    many_constants += "}\n";
    EXPECT_EQ(error_of(many_constants).rfind("game.lua:", 0), 0u);
    EXPECT_NE(error_of(many_constants).find("too many constants"), std::string::npos);

    std::string far_line(32767, '\n');
    far_line += "local x = 1";
    EXPECT_EQ(error_of(far_line).substr(0, 15), "game.lua:32768:") << error_of(far_line);

    std::string long_jump = "local x = 0\nwhile x do\n";
    // Each statement needs a multiplication and an addition, so the jump back to the loop's start
    // has to span at least 22000 instructions. Only the file prefix is checked, which leaves the
    // wording and the line open.
    for (int i = 0; i < 11000; i++) long_jump += "x = x + x * x\n";
    long_jump += "end";
    EXPECT_NE(error_of(long_jump).find("game.lua:"), std::string::npos) << error_of(long_jump);

    EXPECT_EQ(error_of("x = = 1"), "game.lua:1: unexpected symbol near '='");
}

std::string repeated(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; i++) out += text;
    return out;
}

// The compiler runs on the host, so only the parser's own nesting limit stops it, with
// its message, file and line.
TEST(Compiler, NestingStopsOnlyAtTheParsersLimit) {
    // Each call takes off one function, so the 30 pairs of parentheses end at 'in'. Running the
    // program shows that the nested functions also work, beyond merely being accepted.
    const int deep = 30;
    const std::string functions = "local f = " + repeated("function() return ", deep) + "'in'" +
                                  repeated(" end", deep) + "\ng.print(f" + repeated("()", deep) +
                                  ")";
    LuaTestHost host;
    EXPECT_EQ(host.run_source(functions), "");
    EXPECT_EQ(host.output, "in\n");

    // A source is head, open repeated depth times, inner, then close repeated as often: tables at
    // depth 2 give "return {{}}".
    struct Shape {
        const char* what;
        std::string head, open, inner, close;
        int accepted;  // a depth that compiles
    };
    const Shape shapes[] = {
        {"function expressions", "", "return function() ", "return 1", " end", 60},
        {"local functions", "", "local function f() ", "", " end", 190},
        {"blocks", "", "do ", "", " end", 190},
        {"loops", "", "while false do ", "", " end", 190},
        {"tables", "return ", "{", "", "}", 190},
        {"parentheses", "return ", "(", "1", ")", 150},
        {"calls", "return ", "g.print(", "1", ")", 150},
    };
    for (const Shape& s : shapes) {
        auto nested = [&](int depth) {
            return s.head + repeated(s.open, depth) + s.inner + repeated(s.close, depth);
        };
        EXPECT_EQ(error_of(nested(s.accepted)), "") << s.what;
        EXPECT_EQ(error_of(nested(300)), "game.lua:1: chunk has too many syntax levels") << s.what;
    }
    // The line is where the limit is reached.
    EXPECT_EQ(error_of(repeated("do\n", 300)), "game.lua:201: chunk has too many syntax levels");
}

// The results themselves must be K0 to K2; without folding, operands such as 0.5 would take those
// places. The power gives 1, as 2 ^ 0 would, and not 1.414. The remainder takes the divisor's
// sign: -6 + 2 * 4 = 2, where C's fmod gives -2. The quotient is 1 / 3 rounded to single
// precision.
TEST(Compiler, ConstantFoldingComputesWhatTheDeviceComputes) {
    CompileResult r = compile_script("return 2 ^ 0.5, -6 % 4, 1 / 3", "t.lua", true);
    ASSERT_TRUE(r.ok());
    EXPECT_NE(r.listing.find("K0  1\n"), std::string::npos) << r.listing;
    EXPECT_NE(r.listing.find("K1  2\n"), std::string::npos) << r.listing;
    EXPECT_NE(r.listing.find("K2  0.333333343\n"), std::string::npos) << r.listing;
}

// Binary mode keeps the chunk's bytes as they are. A file that cannot be opened reads as "", so
// the comparisons in the callers fail instead of this function.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(CompileCommand, WritesTheChunkNextToTheSource) {
    test_support::TempFolder folder;
    std::string dir = folder.path.string();
    std::string source = dir + "/hello.lua";
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before the command reads it.
    std::ofstream(source) << "g.print('hi')\n";
    // Makes sure that a chunk found afterwards was written by this run of the command.
    std::remove((dir + "/hello.lc").c_str());
    // No -o is given, so the command has to derive hello.lc from the source's name.
    ASSERT_EQ(std::system((std::string(NIMBARO_NIMBARO_EXE) + " compile " + source).c_str()), 0);
    std::string chunk = read_file(dir + "/hello.lc");
    ASSERT_EQ(chunk.substr(0, 4), "\x1bLua");
    LuaTestHost host;
    // The start of the file shows only the signature; running the chunk shows that the rest was
    // written whole.
    EXPECT_EQ(host.run_chunk(std::vector<uint8_t>(chunk.begin(), chunk.end())), "");
    EXPECT_EQ(host.output, "hi\n");
}

TEST(CompileCommand, ReportsErrorsWithStatusOne) {
    test_support::TempFolder folder;
    std::string dir = folder.path.string();
    std::string source = dir + "/broken.lua";
    std::ofstream(source) << "local x =\n";
    std::string command = std::string(NIMBARO_NIMBARO_EXE) + " compile " + source + " -o " + dir +
                          "/out.lc 2>" + dir + "/err.txt";
    int status = std::system(command.c_str());
    // std::system returns a wait status, not the exit code. WEXITSTATUS means something only after
    // a normal exit, so a command killed by a signal has to stop the test here.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    // The whole of standard error is compared, so the command may print nothing besides this line,
    // and it must name the source by the path it was given.
    EXPECT_EQ(read_file(dir + "/err.txt"), source + ":2: unexpected symbol near '<eof>'\n");
}

}  // namespace
