#pragma once
// Files of the host, as everything nimbaro keeps or reads goes to and from the disk.
//
// Reading takes only a regular file of a plausible size. Its kind is checked before it
// is opened (so opening a device has no effect), then again on the open descriptor,
// which is opened without blocking (a FIFO would wait for a writer) and gives the size
// before a byte is read; a file that grows meanwhile is still cut at the bound.
//
// Writing is the one writer of every file nimbaro makes. A regular file or a new path
// is replaced atomically: a unique temporary file in the same folder is written, flushed
// to the disk and renamed over the old one, then the folder is flushed, so a crash or a
// power cut leaves the old file or the new one, whole. The new file keeps the old one's
// permission bits (and, for root, its owner). A symbolic link is followed to its final
// target, which is written that way, so the link stays a link. Anything else a path
// names (a device, a FIFO) is written in place with a plain open and write, never
// replaced. The path "-" is standard output.
//
// Output that a run can make again (a screenshot, a GIF) is written the same way, through
// the temporary file and the rename, so no reader ever sees half of it and the path
// rules above hold alike, but without the two flushes to the disk: they cost more than
// the rest of a short run, and a power cut at worst takes away a picture the next run
// makes again. User data (a store, a compiled chunk, recorded keys) keeps both flushes.
//
// Faults are the OS's reasons in words, without the file's name: callers name the file.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct HostRead {
    std::vector<uint8_t> bytes;
    std::string fault;  // why nothing was read; empty when the bytes are the file's
    int os_error = 0;   // errno when the OS refused to show or open it (ENOENT: no such file)
    bool ok() const { return fault.empty(); }
};

// The whole file, at most max_bytes; a larger one is refused with "is N bytes, more
// than LIMIT_WORDS (max_bytes)".
HostRead host_read_file(const std::string& path, uint64_t max_bytes, std::string_view limit_words);

enum class HostWriteKind {
    Kept,        // user data: flushed to the disk before and after the rename
    Remakeable,  // output a run can make again: renamed into place, not flushed
};

// Empty when the bytes are in the file, else why not.
std::string host_write_file(const std::string& path, std::span<const uint8_t> bytes,
                            HostWriteKind kind = HostWriteKind::Kept);
// A new file in a folder of this run's own that goes with the run (a scratch drive):
// made and written in place, without the flushes and the rename that let a kept file
// survive a power cut. Refuses a path that exists already. Empty when written.
std::string host_write_scratch_file(const std::string& path, std::span<const uint8_t> bytes);
// Why host_write_file would fail on this path, found out without making anything:
// empty when it can be written.
std::string host_write_fault(const std::string& path);

// Where a chain of symbolic links ends (the path itself when it names no link); a chain
// too long or looping is left where it stopped, for the next open to refuse.
std::string host_final_path(const std::string& path);

// Removes the temporary files that writes under way (a stream open for the whole run
// among them) have made and not yet put in place, for a signal handler when the process
// ends at once. Async-signal-safe.
void host_remove_unfinished_temporaries();

}  // namespace platform
