// What nimbaro does with the paths it is given: outputs never replace what is not a
// regular file, links stay links, permission bits stay; inputs that are not plausible
// files are refused at once with their name; one session per store image; names from a
// store reach the terminal escaped.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>

#include "nimbaro_process.h"
#include "tests/support/file_modes.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using testing_support::ProcessResult;
using testing_support::read_text;
using testing_support::run_nimbaro;
using testing_support::RunningNimbaro;
using testing_support::scratch_folder;
using testing_support::write_text;

// A hung read shows as status 124 instead of a test that never ends.
const std::string WITHIN_20_S = "timeout 20";

using test_support::is_root;
using test_support::mode_of;

// A new store in its own scratch folder, beside a nine-byte data file that tests can add to it as
// an entry.
struct Store {
    // Members are initialised in the order declared here, and path and data are built from dir, so
    // dir has to stay first.
    std::string dir, path, data;
    // The status check is an EXPECT because a constructor cannot use the ASSERT macros, which
    // return from the function on failure. A test therefore goes on even when its store was not
    // made.
    explicit Store(const std::string& name)
        : dir(scratch_folder(name)), path(dir + "/s.store"), data(dir + "/data.bin") {
        EXPECT_EQ(run_nimbaro("store new " + path).status, 0);
        write_text(data, "some data");
    }
};

TEST(OutputPaths, CompileToADeviceNodeWritesThroughIt) {
    if (!is_root()) GTEST_SKIP() << "making a device node needs root";
    const std::string dir = scratch_folder("compile-node");
    const std::string node = dir + "/null";
    // Major 1, minor 3 is the null device on Linux. The node is made inside the scratch folder, so
    // an output that replaced its target would not hit the system's own /dev/null.
    ASSERT_EQ(::mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
    write_text(dir + "/x.lua", "g.print('hi')\n");
    const ProcessResult r = run_nimbaro("compile " + dir + "/x.lua -o " + node);
    EXPECT_EQ(r.status, 0) << r.err;
    // Status 0 alone would also fit a chunk renamed over the node; the file type shows that the
    // node itself is still there.
    EXPECT_TRUE(S_ISCHR(mode_of(node)));
}

TEST(OutputPaths, DashWritesToStandardOutput) {
    const Store s("dash-output");
    write_text(s.dir + "/x.lua", "g.print('hi')\n");
    const ProcessResult chunk = run_nimbaro("compile " + s.dir + "/x.lua -o -");
    EXPECT_EQ(chunk.status, 0) << chunk.err;
    // The escape ends after 1b because L is no hex digit, so this is four bytes: ESC, L, u, a, the
    // signature of a compiled Lua chunk.
    EXPECT_EQ(chunk.out.substr(0, 4), "\x1bLua");
    ASSERT_EQ(run_nimbaro("store add " + s.path + " NOTES " + s.data).status, 0);
    EXPECT_EQ(run_nimbaro("store get " + s.path + " NOTES -o -").out, "some data");
    EXPECT_FALSE(fs::exists(s.dir + "/-"));
}

TEST(OutputPaths, AStoreKeepsItsLinkAndItsPermissionBits) {
    const Store s("store-link-mode");
    ::chmod(s.path.c_str(), 0600);
    // The target is relative, so it resolves from the folder of the link, whatever the working
    // directory of the test is.
    const std::string link = s.dir + "/link.store";
    fs::create_symlink("s.store", link);
    write_text(s.dir + "/x.lua", "g.save(1, 1, 7)\n");

    // Two different writers go through the link: store add changes an entry here, and the run
    // below stores a save slot.
    ASSERT_EQ(run_nimbaro("store add " + link + " NOTES " + s.data).status, 0);
    const ProcessResult r =
        run_nimbaro("run " + s.dir + "/x.lua --store " + link + " --display none");
    ASSERT_EQ(r.status, 0) << r.err;

    EXPECT_TRUE(S_ISLNK(mode_of(link)));
    // The mask drops the file type bits and keeps the permission, set-id and sticky bits.
    EXPECT_EQ(mode_of(s.path) & 07777, 0600u);
    // Reading by the real path shows that both writes reached the link's target and not a new file
    // in the link's place.
    EXPECT_NE(run_nimbaro("store ls " + s.path).out.find("NOTES"), std::string::npos);
    EXPECT_EQ(run_nimbaro("store saves " + s.path + " 1").out.substr(0, 2), "7\n");
}

// Found out before anything runs: the script's line is never printed, the store never
// changes.
TEST(OutputPaths, AnOutputThatCannotBeWrittenStopsTheRunBeforeItStarts) {
    const Store s("unwritable-output");
    write_text(s.dir + "/x.lua", "g.print('ran')\ng.save(1, 1, 7)\n");
    fs::create_directory(s.dir + "/folder");
    const std::string run = "run " + s.dir + "/x.lua --store " + s.path + " --display none ";
    struct Case {
        std::string args, message;
    };
    // Three different obstacles: the parent folder is missing, the target is itself a folder, and
    // a regular file stands where the path needs a folder.
    const Case cases[] = {
        {run + "--screenshot " + s.dir + "/missing/shot.png",
         s.dir + "/missing/shot.png: cannot be written: its folder " + s.dir +
             "/missing: No such file or directory"},
        {run + "--dump-memory " + s.dir + "/folder",
         s.dir + "/folder: cannot be written: is a folder, not a file"},
        {"compile " + s.dir + "/x.lua -o " + s.dir + "/data.bin/x.lc",
         s.dir + "/data.bin/x.lc: cannot be written: Not a directory"},
    };
    for (const Case& c : cases) {
        const ProcessResult r = run_nimbaro(c.args);
        EXPECT_EQ(r.status, 1) << c.args;
        EXPECT_EQ(r.err, "nimbaro: " + c.message + "\n") << c.args;
        EXPECT_EQ(r.out.find("ran"), std::string::npos);
    }
    EXPECT_NE(run_nimbaro("store saves " + s.path + " 1").status, 0);  // no slot was made
}

// Each of these used to block for ever, or read gigabytes.
TEST(InputPaths, StoreAndKeyMapThatAreNoPlausibleFilesAreRefusedAtOnce) {
    const std::string dir = scratch_folder("input-kinds");
    // Opening a FIFO for reading normally blocks until a writer comes, and none ever does here.
    ASSERT_EQ(::mkfifo((dir + "/fifo").c_str(), 0600), 0);
    fs::create_directory(dir + "/folder");
    write_text(dir + "/sparse", "");
    // Growing an empty file leaves a hole, so it needs next to no disk space. The cast makes the
    // shift 64 bits wide: 6 << 30 is 6442450944, too large for a 32-bit int.
    fs::resize_file(dir + "/sparse", uint64_t(6) << 30);
    struct Kind {
        std::string name, fault;
    };
    // Each fault is only the start of the message; the sparse one stops before the limit, so the
    // limit can change without breaking the test.
    std::vector<Kind> kinds = {
        {"fifo", "is a FIFO (named pipe), not a file"},
        {"folder", "is a folder, not a file"},
        {"sparse", "is 6442450944 bytes, more than"},
    };
    if (is_root()) {
        // Major 1, minor 5 is the zero device on Linux, which never reaches an end of file.
        ASSERT_EQ(::mknod((dir + "/zero").c_str(), S_IFCHR | 0666, makedev(1, 5)), 0);
        kinds.push_back({"zero", "is a device, not a file"});
    }
    write_text(dir + "/x.lua", "g.print('ran')\n");
    for (const Kind& k : kinds) {
        const std::string input = dir + "/" + k.name;
        for (const std::string& args :
             {"store ls " + input, "run " + dir + "/x.lua --display none --store " + input,
              "boot --display none --store " + input}) {
            // A command that hangs is ended by the guard with status 124, so expecting exactly 1
            // also proves that the refusal came in time.
            const ProcessResult r = run_nimbaro(args, WITHIN_20_S);
            EXPECT_EQ(r.status, 1) << args;
            EXPECT_NE(r.err.find(input + ": " + k.fault), std::string::npos) << args << r.err;
        }
        EXPECT_FALSE(fs::exists(input + ".lock")) << "a refused input got a lock file";
        const std::string keys = "run " + dir + "/x.lua --display none --keys @" + input;
        const ProcessResult from_file = run_nimbaro(keys, WITHIN_20_S);
        EXPECT_EQ(from_file.status, 1) << keys;
        EXPECT_NE(from_file.err.find(input + ": " + k.fault), std::string::npos) << from_file.err;
        // keys.conf, read by the displays that take keys.
        const std::string config = dir + "/config-" + k.name;
        fs::create_directories(config + "/nimbaro");
        // The bad input is reached through a link, and the message checked below must name
        // keys.conf, the path nimbaro opened, not the link's target.
        fs::create_symlink(input, config + "/nimbaro/keys.conf");
        // The second argument goes in front of the command, so the variable is set for timeout,
        // which hands it on to nimbaro.
        const ProcessResult r = run_nimbaro("run " + dir + "/x.lua --display terminal",
                                            "XDG_CONFIG_HOME=" + config + " " + WITHIN_20_S);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(config + "/nimbaro/keys.conf: " + k.fault), std::string::npos)
            << r.err;
    }
}

TEST(InputPaths, KeyEventsComeFromAFileLineByLine) {
    const std::string dir = scratch_folder("keys-file");
    // The loop ends only once key 36 is seen, so status 0 proves that the tap came from the file;
    // otherwise --timeout would stop the run with 124.
    write_text(dir + "/esc.lua", "while not __dev.key(36) do g.wait(1) end\ng.print('esc')\n");
    // Line ends separate the events here, where a --keys text on the command line uses semicolons.
    write_text(dir + "/keys", "wait 200\ntap ESC\n");
    const ProcessResult r = run_nimbaro("run " + dir + "/esc.lua --display none --timeout 20000 " +
                                        "--keys @" + dir + "/keys");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("esc"), std::string::npos);
}

TEST(StoreNames, ControlBytesReachTheTerminalEscaped) {
    const Store s("escaped-names");
    // ESC ] 0 ; X would retitle the terminal; ESC [ 2 J would clear it.
    ASSERT_EQ(run_nimbaro("store add " + s.path + " \"$(printf '\\033]0;X')\" " + s.data).status,
              0);
    const ProcessResult ls = run_nimbaro("store ls " + s.path);
    // The whole output is compared, so a raw ESC byte anywhere fails. The 9 is the length of "some
    // data".
    EXPECT_EQ(ls.out, "\\x1b]0;X      9\n");
    const ProcessResult missing = run_nimbaro("store get " + s.path + " \"$(printf '\\033[2J')\"");
    EXPECT_EQ(missing.err, "nimbaro: " + s.path + ": no entry \\x1b[2J in area 1\n");
}

TEST(StoreLock, ASecondSessionOnAStoreInUseIsRefusedAndTheFirstGoesOn) {
    const Store s("store-lock");
    write_text(s.dir + "/wait.lua",
               "g.save(1, 1, 42)\ng.print('ready')\nwhile true do g.wait(1) end\n");
    write_text(s.dir + "/other.lua", "g.save(1, 1, 99)\n");
    RunningNimbaro first("run " + s.dir + "/wait.lua --display none --store " + s.path);
    // The script prints only after its save, so once this text arrives the first session is
    // running on the store and has already saved 42.
    ASSERT_TRUE(first.wait_for_output("ready"));

    // Built after the start because the message names the process id of the session that holds the
    // store.
    const std::string in_use = "nimbaro: " + s.path + ": in use by another nimbaro (pid " +
                               std::to_string(first.pid()) + ")\n";
    // These are commands that would change the store. WHATEVER is no entry in it, yet the expected
    // error is still the lock's, so the lock is tested before the entry is looked up.
    for (const std::string& args : {
             "run " + s.dir + "/other.lua --display none --store " + s.path,
             "boot --display none --store " + s.path,
             "store add " + s.path + " NOTES " + s.data,
             "store rm " + s.path + " WHATEVER",
             "store new --force " + s.path,
         }) {
        const ProcessResult r = run_nimbaro(args, WITHIN_20_S);
        EXPECT_EQ(r.status, 1) << args;
        EXPECT_EQ(r.err, in_use) << args;
    }
    // Reading needs no lock.
    EXPECT_EQ(run_nimbaro("store ls " + s.path).status, 0);

    first.send(SIGTERM);
    // 143 is 128 + 15, the usual status for SIGTERM. The process must have finished before the
    // store is read for what it left.
    EXPECT_EQ(first.finish().status, 143);
    // 42 is the first session's save; 99 here would mean that the refused run had written its own.
    EXPECT_EQ(run_nimbaro("store saves " + s.path + " 1").out.substr(0, 3), "42\n");
    EXPECT_EQ(run_nimbaro("store ls " + s.path).out.find("NOTES"), std::string::npos);
    // The lock went with the session.
    EXPECT_EQ(run_nimbaro("store add " + s.path + " NOTES " + s.data).status, 0);
}

}  // namespace
}  // namespace app
