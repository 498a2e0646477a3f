#pragma once
// The steps of an atomic replace, shared by the one-go writer and the streamed one: a
// temporary file made beside the target and noted for the signal path, then given its
// permission bits and put in place of the target. Not for use outside platform/host.

#include <sys/stat.h>

#include <span>
#include <string>

#include "platform/host/host_file.h"

namespace platform::host_replace {

std::string os_words(int error);
// Empty when every byte went out, else the OS's reason.
std::string write_all(int fd, std::span<const uint8_t> bytes);
// Why a path of this kind is never written, or empty.
std::string refused_kind(mode_t mode);

// A file being written under a unique name beside the one it will replace.
struct Temporary {
    int fd = -1;
    std::string name;
    int slot = -1;  // its place among the names the signal path removes, or -1
    bool open() const { return fd >= 0; }
};
// Empty when made, else why not (in words the caller can show after the file's name).
std::string make_temporary(const std::string& target, Temporary& temporary);
// Closes and removes it: nothing is left of the write.
void drop_temporary(Temporary& temporary);
// The written temporary takes `old`'s permission bits (a new file's when null) and
// `target`'s name, flushed to the disk first and after for a kept file. The temporary
// is closed and gone either way; empty when the target holds the bytes.
std::string put_in_place(Temporary& temporary, const std::string& target, const struct stat* old,
                         HostWriteKind kind);

}  // namespace platform::host_replace
