// nimbaro store and the command line contract, end to end through the executable.

#include <gtest/gtest.h>

#include "nimbaro_process.h"

namespace app {
namespace {

using testing_support::read_text;
using testing_support::run_nimbaro;
using testing_support::scratch_folder;
using testing_support::write_text;

TEST(StoreCommand, MakeAddListGetRemove) {
    const std::string dir = scratch_folder("store-basic");
    const std::string store = dir + "/s.store";
    ASSERT_EQ(run_nimbaro("store new " + store).status, 0);
    write_text(dir + "/data.bin", "hello, store");
    ASSERT_EQ(run_nimbaro("store add " + store + " NOTES " + dir + "/data.bin").status, 0);
    // The same file goes into area 3 under another name. Without --area the commands work on area
    // 1, so the two entries must never show up in each other's listing.
    ASSERT_EQ(run_nimbaro("store add " + store + " OTHER " + dir + "/data.bin --area 3").status, 0);

    auto ls = run_nimbaro("store ls " + store);
    EXPECT_EQ(ls.status, 0);
    // The size is that of "hello, store", 12 bytes. Comparing the whole output also shows that
    // OTHER is not listed here.
    EXPECT_EQ(ls.out, "NOTES        12\n");
    EXPECT_EQ(run_nimbaro("store ls " + store + " --area 3").out, "OTHER        12\n");

    // Without -o the entry goes to standard output as it is, with no newline added; with -o it
    // goes to the file.
    EXPECT_EQ(run_nimbaro("store get " + store + " NOTES").out, "hello, store");
    ASSERT_EQ(run_nimbaro("store get " + store + " OTHER --area 3 -o " + dir + "/back.bin").status,
              0);
    EXPECT_EQ(read_text(dir + "/back.bin"), "hello, store");

    ASSERT_EQ(run_nimbaro("store rm " + store + " NOTES").status, 0);
    // An area without entries lists as empty text.
    EXPECT_EQ(run_nimbaro("store ls " + store).out, "");
}

TEST(StoreCommand, PicturesBecomeMonoPages) {
    const std::string dir = scratch_folder("store-picture");
    const std::string store = dir + "/s.store";
    ASSERT_EQ(run_nimbaro("store new " + store).status, 0);
    // A plain PBM, 128 x 64, with only its top-left pixel dark.
    std::string pbm = "P1\n128 64\n1";
    // The header string already holds the first pixel, so 128 * 64 - 1 = 8191 zeros complete the
    // picture. Plain PBM allows its digits to stand without spaces between them.
    pbm.append(128 * 64 - 1, '0');
    write_text(dir + "/dot.pbm", pbm);
    ASSERT_EQ(run_nimbaro("store add-picture " + store + " 15 " + dir + "/dot.pbm").status, 0);
    // The index 15 given to add-picture becomes part of the entry's name, PICT15, and the page is
    // filed in area 7.
    const auto page = run_nimbaro("store get " + store + " PICT15 --area 7");
    // One bit a pixel makes 8192 / 8 = 1024 bytes. The test stops here on any other size, because
    // the next line reads byte 1023.
    ASSERT_EQ(page.out.size(), 1024u);
    // The page is stored back to front: the top-left pixel is the highest bit of the last byte.
    EXPECT_EQ(uint8_t(page.out[1023]), 0x80);
    // The first byte that is not zero is the last one, so no other pixel was set. The argument is
    // a single character because a string literal "\0" would count as empty.
    EXPECT_EQ(page.out.find_first_not_of('\0'), 1023u);
}

struct ErrorCase {
    std::string args;
    int status;
    std::string message;  // part of standard error
};

// Status 1 is for work that failed on a file or a store, status 2 for a command line that is
// itself wrong.
TEST(StoreCommand, ErrorsNameTheFileAndTheFault) {
    const std::string dir = scratch_folder("store-errors");
    const std::string store = dir + "/s.store";
    ASSERT_EQ(run_nimbaro("store new " + store).status, 0);
    write_text(dir + "/bad.store", "NIMSTORE but not really a store image at all");
    // A valid picture of the wrong size serves two cases: with index 3 the size is refused with
    // status 1, while with index 21 the index is refused first, with status 2.
    write_text(dir + "/small.pgm", "P2\n2 2\n1\n0 1 1 0\n");
    write_text(dir + "/x.bin", "x");
    // No x.lua is ever written, yet the cases that name it expect status 2 and a message about the
    // option: options are checked before the script is opened. Each command here is meant to fail,
    // so no case depends on one before it.
    const ErrorCase cases[] = {
        {"store new " + store, 1, store + ": already exists"},
        {"store ls " + dir + "/none.store", 1, dir + "/none.store: no such store image"},
        {"store ls " + dir + "/bad.store", 1, dir + "/bad.store"},
        {"store get " + store + " NOPE", 1, store + ": no entry NOPE in area 1"},
        {"store rm " + store + " NOPE", 1, store + ": no entry NOPE in area 1"},
        {"store saves " + store + " 2", 1, store + ": no save slot 2"},
        {"store add " + store + " TOOLONGNAME " + dir + "/x.bin", 1, "cannot store TOOLONGNAME"},
        {"store add-picture " + store + " 3 " + dir + "/small.pgm", 1,
         dir + "/small.pgm: the picture is 2 x 2"},
        {"store add-picture " + store + " 21 " + dir + "/small.pgm", 2, "index"},
        {"store add " + store + " A " + dir + "/missing.bin", 1,
         "missing.bin: cannot open: No such file or directory"},
        {"store ls " + store + " --area 17", 2, "--area"},
        {"store", 2, "subcommand is required"},
        {"", 2, "subcommand is required"},
        {"frobnicate", 2, "frobnicate"},
        {"run", 2, "script"},
        {"run x.lua --display telly", 2, "--display"},
        {"run x.lua --timeout soon", 2, "--timeout"},
        {"run x.lua --seed 1,2", 2, "--seed: \"1,2\""},
        {"run x.lua --seed 1,2,256", 2, "--seed"},
        {"run x.lua --tick-hz 0", 2, "--tick-hz"},
        {"run x.lua --tick-hz -3", 2, "--tick-hz"},
        {"run x.lua --screenshot shot.jpg", 2,
         "--screenshot: \"shot.jpg\" must end in .png or .pgm"},
        {"run x.lua --keys 'tap 1; hop 2'", 2, "--keys: bad event \"hop 2\""},
        {"run " + dir + "/missing.lua", 1, dir + "/missing.lua: cannot open"},
        {"run " + dir + "/x.bin --name NINECHARS", 2, "--name: \"NINECHARS\""},
        {"boot --store " + dir + "/bad.store --display none", 1, dir + "/bad.store"},
    };
    for (const ErrorCase& c : cases) {
        const auto r = run_nimbaro(c.args);
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.err;
        // Only a part of the message is looked for, which leaves the wording around it free; the
        // arguments are printed to tell which case failed.
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\n" << r.err;
    }
}

TEST(Help, EveryCommandHasHelp) {
    // The empty name asks for the help of nimbaro itself. Help counts as success, so it has status
    // 0 and goes to standard output.
    for (const char* command :
         {"", "boot", "run", "compile", "store", "store new", "store ls", "store add",
          "store add-picture", "store get", "store rm", "store saves"}) {
        const auto r = run_nimbaro(std::string(command) + " --help");
        EXPECT_EQ(r.status, 0) << command;
        EXPECT_NE(r.out.find("Usage: nimbaro"), std::string::npos) << command;
    }
    EXPECT_NE(run_nimbaro("run --help").out.find("--keys EVENTS"), std::string::npos);
}

}  // namespace
}  // namespace app
