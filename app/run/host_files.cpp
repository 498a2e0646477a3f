#include "app/run/host_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace app {

namespace {
std::string os_error() {
    return std::strerror(errno);
}
}  // namespace

Expected<std::vector<uint8_t>> read_host_file(const std::string& path) {
    std::error_code error;
    if (std::filesystem::is_directory(path, error))
        return file_fault(path, "is a folder, not a file");
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return file_fault(path, "cannot open: " + os_error());
    std::vector<uint8_t> bytes;
    uint8_t buffer[65536];
    for (;;) {
        const size_t n = std::fread(buffer, 1, sizeof buffer, f);
        bytes.insert(bytes.end(), buffer, buffer + n);
        if (bytes.size() > MAX_HOST_FILE_BYTES) {
            std::fclose(f);
            return file_fault(path, "too large");
        }
        if (n < sizeof buffer) break;
    }
    const bool failed = std::ferror(f);
    std::fclose(f);
    if (failed) return file_fault(path, "cannot read: " + os_error());
    return bytes;
}

Outcome write_host_file(const std::string& path, std::span<const uint8_t> bytes) {
    const std::string temporary = path + ".tmp";
    std::FILE* f = std::fopen(temporary.c_str(), "wb");
    if (!f) return file_fault(path, "cannot write: " + os_error());
    // An empty file writes nothing: fwrite may not be given the null data of an empty span.
    const bool written =
        bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed) {
        const std::string why = os_error();
        std::remove(temporary.c_str());
        return file_fault(path, "cannot write: " + why);
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        const std::string why = os_error();
        std::remove(temporary.c_str());
        return file_fault(path, "cannot write: " + why);
    }
    return done();
}

}  // namespace app
