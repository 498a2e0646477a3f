#include "app/run/host_files.h"

#include "platform/host/host_file.h"

namespace app {

Expected<std::vector<uint8_t>> read_host_file(const std::string& path, uint64_t max_bytes,
                                              std::string_view limit_words) {
    platform::HostRead file = platform::host_read_file(path, max_bytes, limit_words);
    if (file.os_error) return file_fault(path, "cannot open: " + file.fault);
    if (!file.ok()) return file_fault(path, file.fault);
    return std::move(file.bytes);
}

Outcome write_host_file(const std::string& path, std::span<const uint8_t> bytes) {
    const std::string fault = platform::host_write_file(path, bytes);
    if (!fault.empty()) return file_fault(path, "cannot be written: " + fault);
    return done();
}

Outcome check_output_path(const std::string& path) {
    const std::string fault = platform::host_write_fault(path);
    if (!fault.empty()) return file_fault(path, "cannot be written: " + fault);
    return done();
}

}  // namespace app
