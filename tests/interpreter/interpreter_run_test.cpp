// VALDRUNE from start to exit on the machine: every way a run can end.
#include "run_fixture.h"

namespace interpreter {
namespace {

using testing::InterpreterRun;

// The script returns 100, but a returned value is not output: the console stays empty.
TEST_F(InterpreterRun, ScriptThatEndsNormallyWritesNothing) {
    launch("local t = {} for i = 1, 10 do t[i] = i * i end return t[10]");
    const int status = run();
    EXPECT_EQ(console, "");
    expect_device_as_found(status);
}

TEST_F(InterpreterRun, RunErrorShowsTheMessageWithItsPosition) {
    launch("local x = 1\nlib.error('boom ' .. x)");
    const uint64_t interrupts_before = machine.timer_interrupts();
    const int status = run();
    EXPECT_EQ(console, "script.lua:2: boom 1");
    EXPECT_GE(machine.timer_interrupts() - interrupts_before, 250u);
    expect_device_as_found(status);
}

// The chunk's source name is "@" and the file name the compiler was given, so run-time
// positions show the file as it was named, path and all; a long name keeps its end.
TEST_F(InterpreterRun, RunErrorPositionsNameTheCompiledFile) {
    // The name has 6 + 60 + 9 = 75 characters. The message keeps the last 52 of them, 43 times x
    // and "/race.lua", behind three dots. The names "=test" and "@test" check that a first
    // character with a meaning in Lua source names is shown as plain text.
    const std::string long_name = "games/" + std::string(60, 'x') + "/race.lua";
    struct Case {
        std::string file;
        std::string shown;
    };
    const Case cases[] = {
        {"race.lua", "race.lua"},
        {"games/race.lua", "games/race.lua"},
        {"=test", "=test"},
        {"@test", "@test"},
        {long_name, "..." + long_name.substr(long_name.size() - 52)},
    };
    for (const Case& c : cases) {
        // The runs share one machine and the console text is appended to, so it is emptied before
        // each run; otherwise the second case would also see the first message.
        console.clear();
        launch_bytes(testing::compile_chunk("local x = 1\nlib.error('boom')", c.file));
        run();
        EXPECT_EQ(console, c.shown + ":2: boom") << c.file;
    }
}

// Tables, nil and booleans have no string form in lua_tostring, so "(null)" stands in for them. A
// number does have one: with level 0 it is shown as 42, and with the default level it gets a
// position like a string. The last case is raised by the virtual machine itself, not by lib.error,
// and carries its position too.
TEST_F(InterpreterRun, ErrorValuesWithoutTextShowNull) {
    struct Case {
        const char* script;
        const char* shown;
    };
    const Case cases[] = {
        {"lib.error({})", "(null)"},
        {"lib.error(nil)", "(null)"},
        {"lib.error(true)", "(null)"},
        {"lib.error(42, 0)", "42"},
        {"lib.error(42)", "script.lua:1: 42"},
        {"local t = nil\nreturn t.x", "script.lua:2: attempt to index local 't' (a nil value)"},
    };
    for (const Case& c : cases) {
        console.clear();
        launch(c.script);
        const int status = run();
        EXPECT_EQ(console, c.shown) << c.script;
        expect_device_as_found(status);
    }
}

// A dollar sign ends a string for the DOS print call, so the rest of the first message is lost.
// The second message is 200 characters over the limit and is cut to 1000. Level 0 keeps a position
// from counting towards either result.
TEST_F(InterpreterRun, ConsoleShowsAnErrorMessageUpToItsFirstDollarAndAtMostAThousandCharacters) {
    launch("lib.error('price: 5$ or more', 0)");
    run();
    EXPECT_EQ(console, "price: 5");

    console.clear();
    launch("lib.error(string.rep('e', 1200), 0)");
    run();
    EXPECT_EQ(console, std::string(1000, 'e'));
}

TEST_F(InterpreterRun, ChunkWithABadHeaderDoesNotLoad) {
    std::vector<uint8_t> chunk = testing::compile_chunk("return 1");
    // The four signature bytes before this one stay intact, so the chunk is still taken for a
    // precompiled one and is refused for its version alone.
    chunk[4] = 0x50;  // another version
    launch_bytes(chunk);
    const int status = run();
    EXPECT_EQ(console, "MAIN: bad header in precompiled chunk");
    expect_device_as_found(status);
}

TEST_F(InterpreterRun, TruncatedChunkDoesNotLoad) {
    std::vector<uint8_t> chunk = testing::compile_chunk("return 1");
    // launch_bytes stores the shortened size in the launch block as well, so the loader meets the
    // end of its input halfway instead of reading on into store memory.
    chunk.resize(chunk.size() / 2);
    launch_bytes(chunk);
    const int status = run();
    EXPECT_EQ(console, "MAIN: unexpected end in precompiled chunk");
    expect_device_as_found(status);
}

TEST_F(InterpreterRun, EmptyChunkAndSourceTextAreLoadErrors) {
    // Marker and chunk address are valid here and the length alone is zero, which must count as a
    // load error and not as a script that does nothing.
    write_launch_block(0);
    int status = run();
    EXPECT_EQ(console, "MAIN: unexpected end in precompiled chunk");
    expect_device_as_found(status);

    console.clear();
    // The interpreter takes compiled chunks, not source. The text is 16 characters long so that
    // there is enough to compare as a header; a very short one could run out first and give the
    // other message.
    const std::string source = "return 1 + 2 + 3";
    launch_bytes(std::vector<uint8_t>(source.begin(), source.end()));
    status = run();
    EXPECT_EQ(console, "MAIN: bad header in precompiled chunk");
    expect_device_as_found(status);
}

// The console sink notes the LCD layout at each write, so the test sees the mode at the moment the
// text appears and not just after the run. The check for an empty list matters: without any write
// the loop below would pass without testing anything.
TEST_F(InterpreterRun, GreyModeEndsBeforeTheErrorIsWritten) {
    launch("g.setcolor(1)\nlib.error('failed in grey', 0)");
    const int status = run();
    EXPECT_EQ(console, "failed in grey");
    ASSERT_FALSE(layouts_at_console.empty());
    for (platform::LcdLayout layout : layouts_at_console)
        EXPECT_EQ(layout, platform::LcdLayout::Mono);
    expect_device_as_found(status);
}

// No launch() here, so nothing writes the marker. The two words are printed as signed 16-bit
// numbers: 0xFFFF appears as -1, while 6656 is the same either way. The wait on this path is
// shorter than after a run error, hence the upper bound of 250 interrupts.
TEST_F(InterpreterRun, WithoutTheMarkerTheWordsAtTheChunkFieldsAreShown) {
    const uint32_t block = platform::linear(devlib::LAUNCH_BLOCK_SEG, 0);
    memory().write16(block + devlib::LAUNCH_CHUNK_SEGMENT_OFF, 0xFFFF);
    memory().write16(block + devlib::LAUNCH_CHUNK_OFFSET_OFF, 6656);
    const uint64_t interrupts_before = machine.timer_interrupts();
    const int status = run();
    EXPECT_EQ(console, "le segment\r\n-1:6656erreur argument");
    EXPECT_GE(machine.timer_interrupts() - interrupts_before, 100u);
    EXPECT_LT(machine.timer_interrupts() - interrupts_before, 250u);
    expect_device_as_found(status);
}

// The first copy is taken after launch() has filled the block, and the whole page is compared, so
// a write beside the known fields is found as well.
TEST_F(InterpreterRun, LaunchBlockIsOnlyRead) {
    launch("return 1");
    std::vector<uint8_t> before(devlib::PAGE_BYTES);
    const uint32_t block = platform::linear(devlib::LAUNCH_BLOCK_SEG, 0);
    memory().read_block(block, before);
    run();
    std::vector<uint8_t> after(devlib::PAGE_BYTES);
    memory().read_block(block, after);
    EXPECT_EQ(before, after);
}

TEST_F(InterpreterRun, ReturnCodeIsZeroEvenWhenTheExitCodeIsNot) {
    // Without the marker the interpreter ends with host_exit(1); DOS still sees 0.
    EXPECT_EQ(run(), 0);
}

}  // namespace
}  // namespace interpreter
