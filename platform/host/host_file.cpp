#include "platform/host/host_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "platform/host/host_path.h"
#include "platform/host/host_replace.h"

namespace platform {

namespace host_replace {

std::string os_words(int error) {
    return std::strerror(error);
}

namespace {

// The temporary files of the writes under way, for host_remove_unfinished_temporaries.
// A stream's lives for the whole run while other writes come and go, so there are a few
// slots. A signal handler reads them at any moment: fixed buffers, each with a flag that
// a writer claims before it fills the name and publishes after.
constexpr size_t UNFINISHED_SLOTS = 8;
enum SlotState : int { SLOT_FREE, SLOT_FILLING, SLOT_NAMED };
struct UnfinishedSlot {
    std::atomic<int> state{SLOT_FREE};
    char name[4096];
};
static_assert(std::atomic<int>::is_always_lock_free, "the signal path reads the slots");
UnfinishedSlot unfinished[UNFINISHED_SLOTS];

// The slot taken, or -1 when all are (the file is then left behind by a forced exit).
int note_unfinished(const std::string& name) {
    if (name.size() >= sizeof unfinished[0].name) return -1;
    for (size_t i = 0; i < UNFINISHED_SLOTS; ++i) {
        int expected = SLOT_FREE;
        if (!unfinished[i].state.compare_exchange_strong(expected, SLOT_FILLING)) continue;
        std::memcpy(unfinished[i].name, name.c_str(), name.size() + 1);
        unfinished[i].state.store(SLOT_NAMED);
        return int(i);
    }
    return -1;
}

void forget_unfinished(Temporary& temporary) {
    if (temporary.slot >= 0) unfinished[temporary.slot].state.store(SLOT_FREE);
    temporary.slot = -1;
}

void remove_unfinished() {
    for (const UnfinishedSlot& slot : unfinished)
        if (slot.state.load() == SLOT_NAMED) ::unlink(slot.name);
}

std::string name_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

mode_t new_file_mode() {
#ifdef __EMSCRIPTEN__
    // The web player's umask does not answer with the mask it keeps.
    return 0644;
#else
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
#endif
}

// Renaming a new file over an old one makes some filesystems (ext4) start writing the
// new file's data before the rename returns, which takes milliseconds, as long as the
// flushes would. A replace without the flushes swaps the two names instead, in one
// atomic step (the path never goes missing), and removes the old file under the
// temporary name. Empty when done so; nullopt leaves the temporary file as it was, for a
// plain rename; else why the name was left as it is.
std::optional<std::string> swap_into_place(const std::string& temporary,
                                           const std::string& target) {
#if defined(RENAME_EXCHANGE) && !defined(__EMSCRIPTEN__)
    if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) != 0)
        return std::nullopt;  // a filesystem without the swap, or the old file is gone
    struct stat swapped {};
    if (::lstat(temporary.c_str(), &swapped) == 0 && S_ISREG(swapped.st_mode)) {
        ::unlink(temporary.c_str());
        return std::string();
    }
    // What took the target's name after it was looked at is no plain file (a link, a
    // FIFO, a folder): it gets its name back and is not replaced.
    if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) != 0)
        return "changed while it was written; what took its name is kept as " + temporary;
    ::unlink(temporary.c_str());
    return std::string("changed into something other than a file while it was written");
#else
    (void)temporary;
    (void)target;
    return std::nullopt;
#endif
}

}  // namespace

std::string write_all(int fd, std::span<const uint8_t> bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return os_words(n < 0 ? errno : EIO);
        done += size_t(n);
    }
    return {};
}

std::string refused_kind(mode_t mode) {
    if (S_ISDIR(mode)) return "is a folder, not a file";
    if (S_ISSOCK(mode)) return "is a socket, which cannot be written";
    return {};
}

std::string make_temporary(const std::string& target, Temporary& temporary) {
    temporary.name = folder_of(target) + "/." + name_of(target) + ".XXXXXX";
    temporary.fd = ::mkostemp(temporary.name.data(), O_CLOEXEC);
    if (temporary.fd < 0) return "cannot make a temporary file beside it: " + os_words(errno);
    temporary.slot = note_unfinished(temporary.name);
    return {};
}

void drop_temporary(Temporary& temporary) {
    if (!temporary.open()) return;
    ::close(temporary.fd);
    temporary.fd = -1;
    ::unlink(temporary.name.c_str());
    forget_unfinished(temporary);
}

std::string put_in_place(Temporary& temporary, const std::string& target, const struct stat* old,
                         HostWriteKind kind) {
    const bool flushed = kind == HostWriteKind::Kept;
    const int fd = temporary.fd;
    const auto give_up = [&](std::string why) {
        drop_temporary(temporary);
        return why;
    };
    // mkstemp makes the file private; the new file has the old one's bits, or those
    // of any new file of this user.
    ::fchmod(fd, old ? (old->st_mode & 07777) : new_file_mode());
    if (old && ::geteuid() == 0 && ::fchown(fd, old->st_uid, old->st_gid) != 0) {
        // Kept as root's own file; the bytes matter more than the owner.
    }
    if (flushed && ::fsync(fd) != 0)
        return give_up("cannot be flushed to the disk: " + os_words(errno));
    temporary.fd = -1;
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temporary.name.c_str());
        forget_unfinished(temporary);
        return "cannot be flushed to the disk: " + os_words(error);
    }
    if (!flushed && old) {
        if (auto swapped = swap_into_place(temporary.name, target)) {
            forget_unfinished(temporary);
            return *swapped;
        }
    }
    if (::rename(temporary.name.c_str(), target.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.name.c_str());
        forget_unfinished(temporary);
        return "cannot be replaced: " + os_words(error);
    }
    forget_unfinished(temporary);
    if (!flushed) return {};
    // The rename itself reaches the disk only with its folder.
    const int dir = ::open(folder_of(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return {};
}

}  // namespace host_replace

namespace {

using host_replace::new_file_mode;
using host_replace::os_words;
using host_replace::refused_kind;
using host_replace::write_all;

// The bytes through `fd`, which is closed after them; empty when all went.
std::string write_and_close(int fd, std::span<const uint8_t> bytes) {
    std::string fault = write_all(fd, bytes);
    if (::close(fd) != 0 && fault.empty() && errno != EINTR) fault = os_words(errno);
    return fault;
}

// A device or a FIFO keeps its place: the bytes go through it as through any writer.
std::string write_in_place(const std::string& target, std::span<const uint8_t> bytes) {
    const int fd = ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return os_words(errno);
    return write_and_close(fd, bytes);
}

std::string replace_atomically(const std::string& target, const struct stat* old,
                               std::span<const uint8_t> bytes, HostWriteKind kind) {
    host_replace::Temporary temporary;
    if (std::string fault = host_replace::make_temporary(target, temporary); !fault.empty())
        return fault;
    if (std::string fault = write_all(temporary.fd, bytes); !fault.empty()) {
        host_replace::drop_temporary(temporary);
        return fault;
    }
    return host_replace::put_in_place(temporary, target, old, kind);
}

}  // namespace

HostRead host_read_file(const std::string& path, uint64_t max_bytes, std::string_view limit_words) {
    HostRead r;
    const auto fail = [&](std::string fault, int os_error = 0) {
        r.bytes.clear();
        r.fault = std::move(fault);
        r.os_error = os_error;
        return std::move(r);
    };
    const auto too_large = [&](uint64_t size) {
        return fail("is " + std::to_string(size) + " bytes, more than " + std::string(limit_words) +
                    " (" + std::to_string(max_bytes) + ")");
    };
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return fail(os_words(errno), errno);
    if (!S_ISREG(st.st_mode)) return fail("is " + file_kind_words(st.st_mode) + ", not a file");
    if (uint64_t(st.st_size) > max_bytes) return too_large(uint64_t(st.st_size));
    // Not blocking: should the name now stand for a FIFO, the open does not wait.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return fail(os_words(errno), errno);
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail("is " + file_kind_words(st.st_mode) + ", not a file");
    }
    r.bytes.resize(size_t(std::min<uint64_t>(uint64_t(st.st_size), max_bytes)) + 1);
    size_t got = 0;
    for (;;) {
        if (got == r.bytes.size()) {
            if (got > max_bytes) break;
            r.bytes.resize(std::min<uint64_t>(max_bytes + 1, uint64_t(got) * 2 + 4096));
        }
        const ssize_t n = ::read(fd, r.bytes.data() + got, r.bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            return fail("cannot be read: " + os_words(error));
        }
        if (n == 0) break;
        got += size_t(n);
    }
    ::close(fd);
    // The file grew after it was measured.
    if (got > max_bytes) return too_large(got);
    r.bytes.resize(got);
    return r;
}

std::string host_write_file(const std::string& path, std::span<const uint8_t> bytes,
                            HostWriteKind kind) {
    if (path == "-") return write_all(STDOUT_FILENO, bytes);
    const std::string target = host_final_path(path);
    struct stat st {};
    if (::lstat(target.c_str(), &st) != 0) {
        if (errno != ENOENT) return os_words(errno);
        return replace_atomically(target, nullptr, bytes, kind);
    }
    if (S_ISREG(st.st_mode)) return replace_atomically(target, &st, bytes, kind);
    if (std::string refused = refused_kind(st.st_mode); !refused.empty()) return refused;
    return write_in_place(target, bytes);
}

std::string host_write_scratch_file(const std::string& path, std::span<const uint8_t> bytes) {
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC,
               new_file_mode());
    if (fd < 0) return os_words(errno);
    std::string fault = write_and_close(fd, bytes);
    if (!fault.empty()) ::unlink(path.c_str());
    return fault;
}

std::string host_write_fault(const std::string& path) {
    if (path == "-") return {};
    const std::string target = host_final_path(path);
    const std::string folder = folder_of(target);
    struct stat st {};
    if (::lstat(target.c_str(), &st) != 0) {
        if (errno != ENOENT) return os_words(errno);
        struct stat in {};
        if (::stat(folder.c_str(), &in) != 0)
            return "its folder " + folder + ": " + os_words(errno);
        if (!S_ISDIR(in.st_mode)) return "its folder " + folder + " is not a folder";
        if (::access(folder.c_str(), W_OK | X_OK) != 0)
            return "cannot be made in " + folder + ": " + os_words(errno);
        return {};
    }
    if (std::string refused = refused_kind(st.st_mode); !refused.empty()) return refused;
    if (::access(target.c_str(), W_OK) != 0) return os_words(errno);
    // A regular file is replaced by a new one made beside it.
    if (S_ISREG(st.st_mode) && ::access(folder.c_str(), W_OK | X_OK) != 0)
        return "cannot be replaced in " + folder + ": " + os_words(errno);
    return {};
}

void host_remove_unfinished_temporaries() {
    host_replace::remove_unfinished();
}

}  // namespace platform
