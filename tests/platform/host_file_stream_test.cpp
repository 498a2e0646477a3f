// A file written piece by piece: what each kind of path shows while the stream is open
// and once it is finished, and that nothing is left of a stream dropped or cut short.
#include "platform/host/host_file_stream.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/file_modes.h"
#include "tests/support/temp_folder.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using test_support::mode_of;
using test_support::TempFolder;

using test_support::names_in;
using test_support::put_text;
using test_support::text_of;

// Pieces small and large: some gathered before a write, one larger than any gathering.
const std::vector<size_t> PIECES = {1, 18, 5000, 300 << 10, 7, 200 << 10, 100 << 10};

const std::string& streamed_text() {
    static const std::string text = [] {
        std::string made;
        for (size_t p = 0; p < PIECES.size(); ++p)
            for (size_t i = 0; i < PIECES[p]; ++i) made.push_back(char('a' + (p * 7 + i) % 26));
        return made;
    }();
    return text;
}

void append_pieces(HostFileStream& stream) {
    const std::string& text = streamed_text();
    size_t at = 0;
    for (const size_t size : PIECES) {
        stream.append(std::span(reinterpret_cast<const uint8_t*>(text.data()) + at, size));
        at += size;
    }
}

// Until it is finished the path shows what it showed before, and one temporary file
// beside the final target holds the bytes so far; then the target is that file, with
// the bits the old one has at that moment.
TEST(HostFileStream, PutsANewPathOrAFileInPlaceWholeAtTheEnd) {
    struct Case {
        const char* name;
        const char* path;
        const char* target;
        const char* old_text;   // nullptr: the target does not exist
        mode_t mode_meanwhile;  // the old file's bits changed while it is written, or 0
        mode_t mode_after;
    };
    const Case cases[] = {
        {"new path", "new.gif", "new.gif", nullptr, 0, 0644},
        {"old file", "old.gif", "old.gif", "old", 0640, 0640},
        {"link chain", "link", "real/anim.gif", "old", 0, 0604},
        {"dangling link", "dangling", "real/absent.gif", nullptr, 0, 0644},
    };
    const mode_t old_mask = ::umask(022);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        fs::create_directory(dir.path / "real");
        put_text(dir / "old.gif", "old");
        ::chmod((dir / "old.gif").c_str(), 0600);
        put_text(dir / "real/anim.gif", "old");
        ::chmod((dir / "real/anim.gif").c_str(), 0604);
        fs::create_symlink("real/anim.gif", dir.path / "hop");
        fs::create_symlink(dir / "hop", dir.path / "link");
        fs::create_symlink("real/absent.gif", dir.path / "dangling");
        const fs::path folder = fs::path(dir / c.target).parent_path();
        const std::vector<std::string> names_before = names_in(folder);

        HostFileStream stream(dir / c.path);
        append_pieces(stream);
        EXPECT_EQ(fs::exists(dir / c.target), c.old_text != nullptr);
        if (c.old_text) {
            EXPECT_EQ(text_of(dir / c.target), c.old_text);
        }
        EXPECT_EQ(names_in(folder).size(), names_before.size() + 1);
        if (c.mode_meanwhile) ::chmod((dir / c.target).c_str(), c.mode_meanwhile);

        ASSERT_EQ(stream.finish(), "");
        EXPECT_EQ(text_of(dir / c.path), streamed_text());
        EXPECT_EQ(mode_of(dir / c.target) & 07777, c.mode_after);
        EXPECT_TRUE(S_ISREG(mode_of(dir / c.target)));
        for (const char* link : {"hop", "link", "dangling"})
            EXPECT_TRUE(S_ISLNK(mode_of(dir / link))) << link;
        std::vector<std::string> names_after = names_before;
        if (!c.old_text) names_after.push_back(fs::path(c.target).filename());
        std::sort(names_after.begin(), names_after.end());
        EXPECT_EQ(names_in(folder), names_after);
    }
    ::umask(old_mask);
}

// Standard output and a FIFO are not opened until the end: a reader sees the file whole
// or nothing, and a FIFO nobody reads yet holds the run up only when it ends.
TEST(HostFileStream, GivesStandardOutputAndAFifoTheBytesOnlyAtTheEnd) {
    const std::vector<uint8_t> piece = {'G', 'I', 'F', 0, 1, 2};
    TempFolder dir;
    const std::string fifo = dir / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    {
        HostFileStream stream(fifo);
        stream.append(piece);
        stream.append(piece);
        char got[64];
        // No writer has opened it yet: an end of file, not "nothing yet" (EAGAIN).
        EXPECT_EQ(::read(reader, got, sizeof got), 0);
        ASSERT_EQ(stream.finish(), "");
        EXPECT_EQ(::read(reader, got, sizeof got), ssize_t(2 * piece.size()));
        EXPECT_EQ(std::string(got, piece.size()), std::string(piece.begin(), piece.end()));
    }
    ::close(reader);
    EXPECT_TRUE(S_ISFIFO(mode_of(fifo)));
    EXPECT_EQ(names_in(dir.path), std::vector<std::string>{"pipe"});

    const std::string captured = dir / "out";
    std::string fault;
    uintmax_t size_before_finish = 0;
    {
        const test_support::StandardOutputTo out(captured);
        ASSERT_TRUE(out.ok());
        HostFileStream stream("-");
        stream.append(piece);
        size_before_finish = fs::file_size(captured);
        fault = stream.finish();
    }
    EXPECT_EQ(fault, "");
    EXPECT_EQ(size_before_finish, 0u);
    EXPECT_EQ(text_of(captured), std::string(piece.begin(), piece.end()));
    EXPECT_FALSE(fs::exists("-"));
}

// A folder is refused before a byte is appended. A stream dropped unfinished, or whose
// temporary file the signal path removed, leaves the path as it was and nothing beside.
TEST(HostFileStream, RefusesAFolderAndLeavesNothingWhenCutShort) {
    TempFolder dir;
    fs::create_directory(dir.path / "folder");
    {
        HostFileStream stream(dir / "folder");
        EXPECT_EQ(stream.fault(), "is a folder, not a file");
        append_pieces(stream);
        EXPECT_EQ(stream.finish(), "is a folder, not a file");
    }
    put_text(dir / "old.gif", "old");
    {
        HostFileStream dropped(dir / "old.gif");
        HostFileStream dropped_new(dir / "new.gif");
        append_pieces(dropped);
        append_pieces(dropped_new);
        EXPECT_EQ(names_in(dir.path).size(), 4u);
    }
    EXPECT_EQ(names_in(dir.path), (std::vector<std::string>{"folder", "old.gif"}));
    EXPECT_EQ(text_of(dir / "old.gif"), "old");

    // A forced exit ends the process with several streams open besides a write.
    std::vector<std::unique_ptr<HostFileStream>> streams;
    for (const char* name : {"a.gif", "b.gif", "old.gif"}) {
        streams.push_back(std::make_unique<HostFileStream>(dir / name));
        append_pieces(*streams.back());
    }
    EXPECT_EQ(names_in(dir.path).size(), 5u);
    host_remove_unfinished_temporaries();
    EXPECT_EQ(names_in(dir.path), (std::vector<std::string>{"folder", "old.gif"}));
    EXPECT_NE(streams.back()->finish(), "");
    EXPECT_EQ(text_of(dir / "old.gif"), "old");
}

}  // namespace
}  // namespace platform
