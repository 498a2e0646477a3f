#include "launcher/run_program.h"

#include <string>
#include <vector>

#include "devlib/dos_calls.h"
#include "launcher/launcher_map.h"
#include "tests/launcher/launcher_fixture.h"

namespace launcher_test {
namespace {

std::vector<std::string> words(const CommandLine& line) {
    std::vector<std::string> w;
    for (size_t i = 0; i < line.count; ++i) w.emplace_back(line.argv[i]);
    return w;
}

TEST(SplitCommand, SplitsAtBlanksOnlyKeepingEachTokenAtItsPosition) {
    const std::string long_line(128, 'a');
    const struct {
        std::string command;
        std::vector<std::string> args;
    } cases[] = {
        {"X:\\VALDRUNE.EXE", {"X:\\VALDRUNE.EXE"}},
        {"  a  b", {"a", "b"}},
        {"a ", {"a", ""}},  // the terminator ends an empty last argument
        {"", {""}},
        {"   ", {""}},
        {"a\tb", {"a\tb"}},  // a tab separates nothing
        {long_line, {long_line}},
    };
    for (const auto& c : cases) {
        CommandLine line;
        ASSERT_TRUE(split_command(c.command.c_str(), line)) << c.command;
        EXPECT_EQ(words(line), c.args) << "\"" << c.command << "\"";
        EXPECT_EQ(line.argv[line.count], nullptr);
        for (size_t i = 0; i < line.count; ++i) {
            // The tokens point into line.copy, which keeps the blanks of the command, so a token's
            // distance from the start of the copy is its position in the command: 2 and 5 for the
            // two in '  a  b'.
            const size_t position = size_t(line.argv[i] - line.copy.data());
            EXPECT_EQ(c.command.compare(position, c.args[i].size(), c.args[i]), 0);
        }
    }
}

TEST(SplitCommand, TheMostTokensALineCanHoldFitTheArgumentArray) {
    std::string command;
    for (int i = 0; i < 64; ++i) command += "a ";  // 128 characters, 64 tokens and an empty one
    CommandLine line;
    ASSERT_TRUE(split_command(command.c_str(), line));
    EXPECT_EQ(line.count, 65u);
    // The array needs at least 66 places here: 65 arguments and the closing null.
    EXPECT_EQ(line.argv[65], nullptr);
}

TEST(SplitCommand, ALineOfMoreThan128CharactersIsNotSplit) {
    CommandLine line;
    EXPECT_FALSE(split_command(std::string(129, 'a').c_str(), line));
}

struct RunProgram : LauncherFixture {};

TEST_F(RunProgram, AMissingFileIsReportedTheRuntimesWay) {
    run_program(machine, "C:\\NOSUCH.EXE");
    EXPECT_EQ(console, "ERROR while executing: No such file or directory\n");
    console.clear();
    // An empty command still splits into one empty argument, so it fails as a file that cannot be
    // found, not as a line that cannot be split.
    run_program(machine, "");
    EXPECT_EQ(console, "ERROR while executing: No such file or directory\n");
}

TEST_F(RunProgram, ATooLongCommandReturnsSilently) {
    // One character over the limit, so split_command refuses the line and there is no file name to
    // report an error for.
    run_program(machine, std::string(129, 'a').c_str());
    EXPECT_EQ(console, "");
}

TEST_F(RunProgram, ARecognisedFileReplacesTheRunningProgram) {
    struct Runner : platform::Program {
        std::string name() const override { return "runner"; }
        int main(platform::Machine& m, const std::vector<std::string>&) override {
            run_program(m, "C:\\VALDRUNE.EXE  one two");
            return 5;  // not reached
        }
    };
    EXPECT_EQ(machine.run(std::make_unique<Runner>(), {"C:\\RUNNER.EXE"}), 0);
    EXPECT_TRUE(interpreter.ran);
    EXPECT_EQ(interpreter.argv, (std::vector<std::string>{"C:\\VALDRUNE.EXE", "one", "two"}));
}

// The arguments travel to DOS in the command tail and come back as the same argv,
// blanks and an empty last argument included.
TEST_F(RunProgram, TheArgumentsReachTheNewProgramThroughTheCommandTail) {
    const struct {
        const char* command;
        std::vector<std::string> argv;
    } cases[] = {
        {"C:\\VALDRUNE.EXE", {"C:\\VALDRUNE.EXE"}},
        {"  C:\\VALDRUNE.EXE   a  b", {"C:\\VALDRUNE.EXE", "a", "b"}},
        {"C:\\VALDRUNE.EXE a ", {"C:\\VALDRUNE.EXE", "a", ""}},
        {"c:\\valdrune.exe $x", {"c:\\valdrune.exe", "$x"}},
    };
    for (const auto& c : cases) {
        struct Runner : platform::Program {
            const char* command;
            explicit Runner(const char* c) : command(c) {}
            std::string name() const override { return "runner"; }
            int main(platform::Machine& m, const std::vector<std::string>&) override {
                run_program(m, command);
                return 5;  // not reached
            }
        };
        // Cleared before each run; otherwise a program that never started would leave the previous
        // case's arguments to be compared.
        interpreter = {};
        EXPECT_EQ(machine.run(std::make_unique<Runner>(c.command), {"C:\\RUNNER.EXE"}), 0);
        EXPECT_EQ(interpreter.argv, c.argv) << c.command;
    }
}

// The path, parameter block and tail lie in the launcher's memory only for the call.
TEST_F(RunProgram, AFailedExecPutsBackTheMemoryItBorrowed) {
    const uint32_t scratch = EXEC_SCRATCH.linear();
    std::vector<uint8_t> pattern(devlib::DOS_EXEC_SCRATCH_BYTES);
    // The factor 7 is odd, so the bytes 3, 10, 17 and on take 256 different values before they
    // repeat, and memory left cleared or shifted does not match.
    for (size_t i = 0; i < pattern.size(); ++i) pattern[i] = uint8_t(i * 7 + 3);
    mem().write_block(scratch, pattern);
    run_program(machine, "C:\\NOSUCH.EXE with arguments");
    std::vector<uint8_t> after(pattern.size());
    mem().read_block(scratch, after);
    EXPECT_EQ(after, pattern);
    EXPECT_EQ(console, "ERROR while executing: No such file or directory\n");
}

}  // namespace
}  // namespace launcher_test
