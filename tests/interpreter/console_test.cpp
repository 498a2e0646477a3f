/*
 * Checks what console_printf shows on the DOS console and what it returns, with its text built
 * either in the fixed buffer of the work file or in the interpreter's own. The shared helper sets
 * up each placement through place_work_buffers, clears the captured console and runs the same
 * checks again. The last two tests look at the fixed buffer's bytes directly, to pin down where
 * the closing dollar goes and that the buffer is left alone when the work file is missing.
 */
#include "interpreter/host/console.h"

#include <string>

#include "host_fixture.h"
#include "interpreter/host/work_file.h"

namespace interpreter {
namespace {

using testing::HostTest;

constexpr uint32_t BUFFER = platform::linear(devlib::CONSOLE_BUFFER_SEG, 0);

// Every case holds with the work file in place (the fixed console buffer) and without
// it (the interpreter's own buffer).
class ConsolePrintf : public HostTest {
  protected:
    template <typename Check>
    void for_both_placements(Check check) {
        for (bool in_place : {true, false}) {
            // Clearing the check byte makes the work file count as missing, whatever an earlier
            // pass left; place_work_file then has to restore it for the first placement.
            machine.memory().write8(devlib::WORK_FILE_CHECK_LINEAR, 0);
            if (in_place) testing::place_work_file(machine.memory());
            place_work_buffers(host);
            // A failed assertion returns from this helper before the checks run, so they never
            // report on the wrong placement.
            ASSERT_EQ(host.work_file_in_place, in_place);
            console.clear();
            SCOPED_TRACE(in_place ? "work file in place" : "work file missing");
            check();
        }
    }
};

TEST_F(ConsolePrintf, ShowsTheTextUpToItsFirstDollar) {
    struct Case {
        std::string text;
        std::string shown;
    };
    const Case cases[] = {
        {"MAIN:3: boom", "MAIN:3: boom"},
        {"cost 5$ today", "cost 5"},
        {"$leading", ""},
        {"le segment\r\n", "le segment\r\n"},
    };
    for_both_placements([&] {
        for (const Case& c : cases) {
            console.clear();
            // The return value counts the whole formatted text, not what is shown: "cost 5$ today"
            // returns 13 although only 6 characters appear.
            EXPECT_EQ(console_printf(host, "%s", c.text.c_str()), int(c.text.size())) << c.text;
            EXPECT_EQ(console, c.shown) << c.text;
        }
    });
}

TEST_F(ConsolePrintf, FormatsItsArguments) {
    for_both_placements([&] {
        EXPECT_EQ(console_printf(host, "%d:%d", -1, 6656), 7);
        EXPECT_EQ(console, "-1:6656");
    });
}

TEST_F(ConsolePrintf, CutsAfterAThousandCharactersAndReturnsTheFullCount) {
    // The text is 999 + 2 + 199 = 1200 characters long, with b as the 1000th and c as the 1001st,
    // so a cut one place off shows at once.
    const std::string text = std::string(999, 'a') + "bc" + std::string(199, 'd');
    for_both_placements([&] {
        EXPECT_EQ(console_printf(host, "%s", text.c_str()), 1200);
        EXPECT_EQ(console, text.substr(0, 1000));
    });
}

TEST_F(ConsolePrintf, EmptyTextWritesNothing) {
    for_both_placements([&] {
        // The marker shows that empty text does not even store a closing dollar at the start of
        // the fixed buffer.
        machine.memory().write8(BUFFER, 0x77);
        EXPECT_EQ(console_printf(host, "%s", ""), 0);
        EXPECT_EQ(console, "");
        EXPECT_EQ(machine.memory().read8(BUFFER), 0x77);
    });
}

TEST_F(HostTest, ConsoleBufferInTheWorkFileEndsWithDollarNeverPastPositionThousand) {
    testing::place_work_file(machine.memory());
    place_work_buffers(host);
    platform::Memory& m = machine.memory();
    // This marker lies one byte past the last cell that the dollar may take.
    m.write8(BUFFER + 1001, 0x55);
    console_printf(host, "%s", std::string(1500, 'x').c_str());
    EXPECT_EQ(m.read8(BUFFER + 999), 'x');
    EXPECT_EQ(m.read8(BUFFER + 1000), '$');
    EXPECT_EQ(m.read8(BUFFER + 1001), 0x55);

    // The dollar follows the shorter text at once, ahead of the x's left by the previous call.
    console_printf(host, "ab");
    EXPECT_EQ(m.read8(BUFFER + 1), 'b');
    EXPECT_EQ(m.read8(BUFFER + 2), '$');
}

TEST_F(HostTest, WithoutTheWorkFileTheFixedConsoleBufferIsNotTouched) {
    platform::Memory& m = machine.memory();
    // The extra byte covers the cell of the closing dollar, so a stray terminator would be noticed
    // too.
    m.fill(BUFFER, devlib::CONSOLE_BUFFER_CHARS + 1, 0xA5);
    place_work_buffers(host);
    console_printf(host, "%s", std::string(1200, 'x').c_str());
    for (uint32_t i = 0; i <= devlib::CONSOLE_BUFFER_CHARS; ++i)
        ASSERT_EQ(m.read8(BUFFER + i), 0xA5) << i;
    // The cut at 1000 characters holds in the interpreter's own buffer as well.
    EXPECT_EQ(console.size(), 1000u);
}

}  // namespace
}  // namespace interpreter
