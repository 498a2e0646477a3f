#pragma once
// What the file tests ask of a path and of the user running them.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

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

// The whole file as text; empty when it is missing.
inline std::string text_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void put_text(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// The names in a folder, sorted: what a write left beside its file.
inline std::vector<std::string> names_in(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// Standard output into a new file while it lives, for a writer of the path "-".
class StandardOutputTo {
  public:
    explicit StandardOutputTo(const std::string& path)
        : file_(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600)) {
        std::fflush(stdout);
        saved_ = ::dup(STDOUT_FILENO);
        if (file_ >= 0) ::dup2(file_, STDOUT_FILENO);
    }
    ~StandardOutputTo() {
        std::fflush(stdout);  // what went through stdio goes to the file, not after it
        ::dup2(saved_, STDOUT_FILENO);
        ::close(saved_);
        if (file_ >= 0) ::close(file_);
    }
    StandardOutputTo(const StandardOutputTo&) = delete;
    StandardOutputTo& operator=(const StandardOutputTo&) = delete;
    bool ok() const { return file_ >= 0; }

  private:
    int file_;
    int saved_;
};

}  // namespace test_support
