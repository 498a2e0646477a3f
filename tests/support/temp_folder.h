#pragma once
// A folder of its own under the system's temporary folder, removed with its contents.
// Every test that writes files takes one, so parallel runs never meet in a shared name.

#include <stdlib.h>

#include <filesystem>
#include <string>

namespace test_support {

struct TempFolder {
    std::filesystem::path path;

    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "nimbaro-XXXXXX").string();
        if (::mkdtemp(pattern.data())) path = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::string operator/(const std::string& name) const { return (path / name).string(); }
};

}  // namespace test_support
