/*
 * Splits and describes paths, and follows symbolic links by hand one hop at a time, so that a
 * writer can replace the file at the end of the chain and leave the links alone.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/host/host_path.h"

#include "platform/host/host_file.h"

namespace platform {

namespace {
// As the kernel allows (MAXSYMLINKS); past it the open says ELOOP.
constexpr int LINK_HOPS_MAX = 40;
}  // namespace

std::string folder_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string file_kind_words(mode_t mode) {
    if (S_ISREG(mode)) return "a regular file";
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO (named pipe)";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

std::string host_final_path(const std::string& path) {
    std::string at = path;
    for (int hop = 0; hop < LINK_HOPS_MAX; ++hop) {
        struct stat st {};
        if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return at;
        // The spare byte shows truncation: a result that fills the buffer means the link grew
        // after lstat. Some filesystems report size 0 for a link, hence the 255.
        std::string target(size_t(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        const ssize_t n = ::readlink(at.c_str(), target.data(), target.size());
        if (n <= 0 || size_t(n) >= target.size()) return at;  // changed meanwhile
        target.resize(size_t(n));
        // A relative link counts from its own folder: "a/link" holding "x" leads to "a/x".
        at = target[0] == '/' ? target : folder_of(at) + "/" + target;
    }
    return at;
}

}  // namespace platform
