#pragma once
// What the file tests ask of a path and of the user running them.

#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace test_support {

// The mode of the path itself (a link's own, not its target's); 0 when it is missing.
inline mode_t mode_of(const std::string& path) {
    struct stat st {};
    ::lstat(path.c_str(), &st);
    return st.st_mode;
}

// Device nodes can be made only by root.
inline bool is_root() {
    return ::geteuid() == 0;
}

}  // namespace test_support
