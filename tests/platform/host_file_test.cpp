// The host's one reader and writer: what each kind of path gets, that a replace leaves
// nothing but the new file behind, that a refused input is refused before it is read.
#include "platform/host/host_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>

#include "platform/host/host_lock.h"
#include "tests/support/file_modes.h"
#include "tests/support/temp_folder.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using test_support::TempFolder;

// The zero in the middle shows up a writer or reader that treats the contents as a C string: it
// would stop after three of the six bytes.
const std::vector<uint8_t> BYTES = {'n', 'e', 'w', 0, 1, 2};

using test_support::names_in;
using test_support::put_text;
using test_support::text_of;

using test_support::is_root;
using test_support::mode_of;

// User data and output a run makes again differ only in the flushes to the disk, which
// a test cannot see: each path rule holds for both.
class HostWriteEitherKind : public testing::TestWithParam<HostWriteKind> {};
// Runs each TEST_P below once per kind; GetParam() hands the kind to host_write_file.
INSTANTIATE_TEST_SUITE_P(Kinds, HostWriteEitherKind,
                         testing::Values(HostWriteKind::Kept, HostWriteKind::Remakeable),
                         [](const auto& info) {
                             // The returned word becomes the end of the test's name, where
                             // googletest accepts only letters, digits and underscores.
                             return info.param == HostWriteKind::Kept ? "Kept" : "Remakeable";
                         });

TEST_P(HostWriteEitherKind, ReplacesAFileAtomicallyKeepingItsPermissionBits) {
    TempFolder dir;
    const std::string file = dir / "store.img";
    put_text(file, "old contents");
    ::chmod(file.c_str(), 0600);
    fs::create_directory(dir.path / "elsewhere");
    // A hard link is a second name for the same inode. Writing in place would change the text
    // under both names, while a rename over store.img leaves the old inode reachable here.
    fs::create_hard_link(file, dir.path / "elsewhere/old.img");
    ASSERT_EQ(host_write_file(file, BYTES, GetParam()), "");
    EXPECT_EQ(text_of(file), std::string(BYTES.begin(), BYTES.end()));
    EXPECT_EQ(mode_of(file) & 07777, 0600u);
    // A new file took the name: the old one, under another name, was never written over.
    EXPECT_EQ(text_of(dir / "elsewhere/old.img"), "old contents");
    // The temporary file was renamed into place: nothing else is left in the folder.
    EXPECT_EQ(names_in(dir.path), (std::vector<std::string>{"elsewhere", "store.img"}));
}

TEST_P(HostWriteEitherKind, NewFileGetsTheUsualBitsOfTheUser) {
    TempFolder dir;
    // Fixes the mask so that the result does not depend on who runs the test: 0666 without the
    // bits of 022 is 0644. A temporary file made with private 0600 bits has to be widened before
    // it takes the name.
    const mode_t old_mask = ::umask(022);
    ASSERT_EQ(host_write_file(dir / "new.bin", BYTES, GetParam()), "");
    ::umask(old_mask);
    EXPECT_EQ(mode_of(dir / "new.bin") & 07777, 0644u);
    EXPECT_EQ(text_of(dir / "new.bin").size(), BYTES.size());
}

// Not run per kind, since the scratch writer takes none. Unlike host_write_file it has to create
// the name itself, so a second call on the same path fails instead of replacing the file.
TEST(HostWrite, AScratchFileIsMadeInPlaceAndNeverOverAnotherName) {
    TempFolder dir;
    const std::string file = dir / "VALDRUNE.EXE";
    ASSERT_EQ(host_write_scratch_file(file, BYTES), "");
    EXPECT_EQ(text_of(file), std::string(BYTES.begin(), BYTES.end()));
    EXPECT_EQ(names_in(dir.path), std::vector<std::string>{"VALDRUNE.EXE"});
    // A name that is taken, by a file or by a link, is refused and left as it was.
    EXPECT_NE(host_write_scratch_file(file, {}), "");
    EXPECT_EQ(text_of(file).size(), BYTES.size());
    put_text(dir / "target", "kept");
    fs::create_symlink(dir / "target", dir / "link");
    EXPECT_NE(host_write_scratch_file(dir / "link", BYTES), "");
    EXPECT_EQ(text_of(dir / "target"), "kept");
}

TEST_P(HostWriteEitherKind, FollowsSymlinksAndLeavesThemLinks) {
    TempFolder dir;
    fs::create_directory(dir.path / "real");
    put_text(dir / "real/store.img", "old");
    ::chmod((dir / "real/store.img").c_str(), 0640);
    // A relative target counts from the folder the link is in, not from the working directory, so
    // the writer must resolve it against dir.
    fs::create_symlink("real/store.img", dir.path / "hop");
    fs::create_symlink(dir / "hop", dir.path / "link");  // a chain: absolute, then relative
    fs::create_symlink("real/absent.img", dir.path / "dangling");

    ASSERT_EQ(host_write_file(dir / "link", BYTES, GetParam()), "");
    EXPECT_TRUE(S_ISLNK(mode_of(dir / "link")));
    EXPECT_TRUE(S_ISLNK(mode_of(dir / "hop")));
    EXPECT_EQ(text_of(dir / "real/store.img").size(), BYTES.size());
    EXPECT_EQ(mode_of(dir / "real/store.img") & 07777, 0640u);
    // The replace happened beside the target, not beside the link.
    EXPECT_EQ(names_in(dir.path / "real"), std::vector<std::string>{"store.img"});

    // The link's target does not exist yet, so the write has to create real/absent.img; replacing
    // the link itself would leave a regular file called dangling.
    ASSERT_EQ(host_write_file(dir / "dangling", BYTES, GetParam()), "");
    EXPECT_TRUE(S_ISLNK(mode_of(dir / "dangling")));
    EXPECT_EQ(text_of(dir / "real/absent.img").size(), BYTES.size());
}

TEST_P(HostWriteEitherKind, WritesAFifoInPlace) {
    TempFolder dir;
    const std::string fifo = dir / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opening a FIFO for writing blocks until somebody opens it for reading, so the reader needs a
    // thread of its own. It sees the end of the file once the writer has closed its end, which
    // lets get() return.
    auto reader = std::async(std::launch::async, [&] { return text_of(fifo); });
    ASSERT_EQ(host_write_file(fifo, BYTES, GetParam()), "");
    EXPECT_EQ(reader.get(), std::string(BYTES.begin(), BYTES.end()));
    EXPECT_TRUE(S_ISFIFO(mode_of(fifo)));
}

TEST_P(HostWriteEitherKind, WritesADeviceInPlaceAndNeverReplacesIt) {
    if (!is_root()) GTEST_SKIP() << "making a device node needs root";
    TempFolder dir;
    const std::string null = dir / "null";
    // On Linux, character device 1, 3 is the null device. A private node is used so that a writer
    // that did rename over it would harm only the temporary folder.
    ASSERT_EQ(::mknod(null.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
    EXPECT_EQ(host_write_fault(null), "");
    ASSERT_EQ(host_write_file(null, BYTES, GetParam()), "");
    EXPECT_TRUE(S_ISCHR(mode_of(null)));
    EXPECT_EQ(names_in(dir.path), std::vector<std::string>{"null"});
}

TEST_P(HostWriteEitherKind, DashIsStandardOutput) {
    TempFolder dir;
    const std::string captured = dir / "out";
    std::string fault;
    {
        // Standard output is redirected only inside this block. The fault is kept and checked
        // after it, so that a failure message from googletest goes to the real output and not into
        // the captured file.
        const test_support::StandardOutputTo out(captured);
        ASSERT_TRUE(out.ok());
        fault = host_write_file("-", BYTES, GetParam());
    }
    EXPECT_EQ(fault, "");
    EXPECT_EQ(text_of(captured), std::string(BYTES.begin(), BYTES.end()));
    // A writer that took the dash for a file name would have made this file in the working
    // directory.
    EXPECT_FALSE(fs::exists("-"));
}

// host_write_fault looks at a path without writing and must give the exact reason; host_write_file
// must then refuse the same path, whatever its wording.
TEST_P(HostWriteEitherKind, RefusesWhatCannotBeWrittenBeforeAndWhenWriting) {
    TempFolder dir;
    put_text(dir / "plain", "x");
    fs::create_directory(dir.path / "folder");
    const std::string socket_path = dir / "sock";
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socket_path.c_str());
    // Binding is what makes the socket's node in the folder. The path has to fit sun_path, 108
    // bytes on Linux, or snprintf would cut it and the node would get another name.
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    struct Case {
        std::string path;
        std::string fault;
    };
    // The last two differ in how the parent fails: missing does not exist, so the message names
    // that folder, while plain exists but is a file and cannot contain out.png.
    const std::vector<Case> cases = {
        {dir / "folder", "is a folder, not a file"},
        {socket_path, "is a socket, which cannot be written"},
        {dir / "missing/out.png",
         "its folder " + (dir / "missing") + ": No such file or directory"},
        {dir / "plain/out.png", "Not a directory"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(host_write_fault(c.path), c.fault) << c.path;
        EXPECT_NE(host_write_file(c.path, BYTES, GetParam()), "") << c.path;
    }
    ::close(sock);
    // An existing file, a free name in an existing folder and standard output all give an empty
    // fault.
    for (const std::string& ok : {dir / "plain", dir / "new.png", std::string("-")})
        EXPECT_EQ(host_write_fault(ok), "") << ok;
    EXPECT_EQ(text_of(dir / "plain"), "x");  // only looked at
}

TEST(HostRead, ReadsARegularFileWhole) {
    TempFolder dir;
    put_text(dir / "keys.conf", "Enter CONFIRM\n");
    // The limit is in bytes, and the last argument is the phrase a refusal for size puts after
    // "more than".
    const HostRead r = host_read_file(dir / "keys.conf", 100, "a key map can be");
    ASSERT_TRUE(r.ok()) << r.fault;
    EXPECT_EQ(std::string(r.bytes.begin(), r.bytes.end()), "Enter CONFIRM\n");

    const HostRead missing = host_read_file(dir / "absent", 100, "a key map can be");
    // The error number lets a caller tell an absent file from one that was refused.
    EXPECT_EQ(missing.os_error, ENOENT);
    EXPECT_FALSE(missing.ok());
}

// Each of these would block, or fill the memory, if it were read.
TEST(HostRead, RefusesAnythingButAPlausibleRegularFileBeforeReadingIt) {
    TempFolder dir;
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    fs::create_directory(dir.path / "folder");
    {
        // The unnamed stream creates the file and closes it at the semicolon, so resize_file finds
        // it. Growing it leaves a hole and takes hardly any disk space. 6 << 30 is 6442450944,
        // which in 32 bits would become 2147483648 and spoil the size in the message.
        std::ofstream(dir / "sparse");
        fs::resize_file(dir / "sparse", uint64_t(6) << 30);
    }
    // One byte over the limit of 100, to pin the boundary.
    put_text(dir / "just-over", std::string(101, 'x'));
    struct Case {
        std::string path;
        std::string fault;
    };
    std::vector<Case> cases = {
        {dir / "fifo", "is a FIFO (named pipe), not a file"},
        {dir / "folder", "is a folder, not a file"},
        {dir / "sparse", "is 6442450944 bytes, more than any image can be (100)"},
        {dir / "just-over", "is 101 bytes, more than any image can be (100)"},
    };
    // Only the device case needs root; the others run for any user. Device 1, 5 is the endless
    // zero device on Linux.
    if (is_root()) {
        ASSERT_EQ(::mknod((dir / "zero").c_str(), S_IFCHR | 0666, makedev(1, 5)), 0);
        cases.push_back({dir / "zero", "is a device, not a file"});
    }
    for (const Case& c : cases) {
        const HostRead r = host_read_file(c.path, 100, "any image can be");
        EXPECT_EQ(r.fault, c.fault) << c.path;
        EXPECT_TRUE(r.bytes.empty());
    }
}

TEST(HostLock, KeepsASecondSessionAwayAndNamesTheHolder) {
    TempFolder dir;
    const std::string store = dir / "s.store";
    put_text(store, "image");
    std::string fault;
    // The lock is held for as long as first owns it. The later attempts come from the same process
    // and must still be refused, which is why the pid expected in the message is the test's own.
    auto first = HostLock::take(store, fault);
    ASSERT_TRUE(first) << fault;

    // The image replaced atomically keeps its lock, which lies in a file beside it.
    ASSERT_EQ(host_write_file(store, BYTES), "");
    fs::create_symlink(store, dir.path / "alias");
    // The alias must lead to the same lock as the store's own path, or two sessions could open one
    // image under two names.
    for (const std::string& path : {store, dir / "alias"}) {
        std::string refused;
        EXPECT_FALSE(HostLock::take(path, refused)) << path;
        EXPECT_EQ(refused, "in use by another nimbaro (pid " + std::to_string(::getpid()) + ")");
    }

    // Letting go of the holder frees the store, so the next take succeeds even though the image
    // was replaced and a lock was refused in between.
    first.reset();
    auto again = HostLock::take(store, fault);
    EXPECT_TRUE(again) << fault;
}

}  // namespace
}  // namespace platform
