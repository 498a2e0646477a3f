// The command line as a user meets it when something is wrong: the status, and a
// message that starts with "nimbaro:", names what is wrong and carries the OS's reason.

#include <gtest/gtest.h>

#include "nimbaro_process.h"

namespace app {
namespace {

using testing_support::ProcessResult;
using testing_support::run_nimbaro;
using testing_support::scratch_folder;
using testing_support::write_text;

// Runs one faulty command line per case and checks status and message together. Status 1 stands
// for something the system refuses, such as a file or display that cannot be opened; status 2 is
// for a command line that is wrong in itself.
TEST(CommandLine, FaultsHaveTheirStatusAndAPlainMessage) {
    const std::string dir = scratch_folder("cli-faults");
    write_text(dir + "/ok.lua", "g.print('x')\n");
    // The store has to exist, so that the two add cases below fail over their missing input file
    // and not over the store.
    ASSERT_EQ(run_nimbaro("store new " + dir + "/s.store").status, 0);
    struct Case {
        std::string args;
        int status;
        std::string message;  // part of the one-line message after "nimbaro: "
        // Variables put before the command; empty for the cases that do not depend on the display.
        std::string environment = "";
    };
    // Where an option is at fault, the script named is the existing ok.lua, so a missing script
    // cannot be what is reported. Picture 21 likewise names a file that exists, which leaves the
    // number as the only fault.
    const Case cases[] = {
        {"store add " + dir + "/s.store X " + dir + "/missing.bin", 1,
         dir + "/missing.bin: cannot open: No such file or directory"},
        {"store add-picture " + dir + "/s.store 1 " + dir + "/missing.png", 1,
         dir + "/missing.png: cannot open: No such file or directory"},
        {"compile " + dir + "/missing.lua", 1,
         dir + "/missing.lua: cannot open: No such file or directory"},
        {"compile " + dir, 1, dir + ": is a folder, not a file"},
        {"run " + dir + "/missing.lua --display none", 1,
         dir + "/missing.lua: cannot open: No such file or directory"},
        {"run " + dir, 1, dir + ": is a folder, not a file"},
        {"frob", 2, "unknown command \"frob\" (boot, run, compile, store, web or dap)"},
        {"store frob", 2, "unknown command \"store frob\" (new, ls, add,"},
        {"run " + dir + "/ok.lua --timeout -5", 2, "--timeout: the value must be positive"},
        {"run " + dir + "/ok.lua --keys 'tap 16:0'", 2,
         "key \"16:0\" is not COLUMN:ROW with a column 0..15 and a row 0..7"},
        {"run " + dir + "/ok.lua --keys @" + dir + "/missing.keys", 1,
         dir + "/missing.keys: cannot open: No such file or directory"},
        {"run " + dir + "/ok.lua --picture 21=" + dir + "/ok.lua", 2,
         "--picture: \"21=" + dir + "/ok.lua\": the picture number must be 1..20"},
        {"run " + dir + "/ok.lua --picture " + dir + "/ok.lua", 2, "give it as N=IMAGE"},
        {"run " + dir + "/ok.lua --picture 2=" + dir + "/missing.png", 1,
         dir + "/missing.png: cannot open: No such file or directory"},
        {"run " + dir + "/ok.lua --display none --record-keys " + dir + "/k.txt", 2,
         "--record-keys: there are no keys to record without a window or the terminal"},
        {"run " + dir + "/ok.lua --display window", 1, "cannot open display :87",
         "DISPLAY=:87 WAYLAND_DISPLAY= SDL_VIDEODRIVER="},
    };
    for (const Case& c : cases) {
        const ProcessResult r = run_nimbaro(c.args, c.environment);
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.err;
        // rfind with start position 0 can match only at the very beginning, so this is a prefix
        // test.
        EXPECT_EQ(r.err.rfind("nimbaro: ", 0), 0u) << c.args << "\n" << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\n" << r.err;
        // A user's mistake must not be reported as an internal error.
        EXPECT_EQ(r.err.find("internal"), std::string::npos) << r.err;
    }
}

// With no display option given, an unreachable display is not fatal, unlike the case above that
// asks for a window and ends with status 1.
TEST(CommandLine, StaleDisplayFallsBackWithANotice) {
    const std::string dir = scratch_folder("cli-display");
    write_text(dir + "/ok.lua", "g.print('fine')\n");
    // Standard input and output are not terminals here: the fallback is headless.
    const ProcessResult r = run_nimbaro("run " + dir + "/ok.lua --timeout 5000 < /dev/null",
                                        "DISPLAY=:87 WAYLAND_DISPLAY= SDL_VIDEODRIVER=");
    EXPECT_EQ(r.status, 0) << r.err;
    // Compared whole, so a second notice or a changed wording fails here.
    EXPECT_EQ(r.err, "nimbaro: cannot open display :87; running without a display\n");
    // The script prints no newline, and the text follows the "execution:" that comes before a
    // script's output.
    EXPECT_EQ(r.out, "execution:fine");
}

// Looks for the program name at the start of the version text and for key phrases in the help, so
// the rest of either can be reworded without touching this test.
TEST(CommandLine, VersionAndHelpSayWhatTheyShould) {
    const ProcessResult version = run_nimbaro("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("nimbaro ", 0), 0u) << version.out;

    const ProcessResult help = run_nimbaro("run --help");
    EXPECT_EQ(help.status, 0);
    // Each phrase stands for a rule a user relies on: when the terminal is used, what a zero limit
    // means, the warning option and the script's error status.
    for (const char* part : {"both standard input and standard output are terminals",
                             "0, the default, is no limit", "--warn", "3 when the script"}) {
        EXPECT_NE(help.out.find(part), std::string::npos) << part << "\n" << help.out;
    }
}

}  // namespace
}  // namespace app
