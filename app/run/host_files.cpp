/*
 * Wraps the platform's file calls, turning their fault text into a Fault that names the path. An
 * empty fault string means success for the writes, the stream and the path check. Both whole-file
 * writes share one helper and differ only in the kind they pass.
 */
#include "app/run/host_files.h"

#include "platform/host/host_file.h"

namespace app {

Expected<std::vector<uint8_t>> read_host_file(const std::string& path, uint64_t max_bytes,
                                              std::string_view limit_words) {
    platform::HostRead file = platform::host_read_file(path, max_bytes, limit_words);
    // Tested before ok() so that an OS error gains "cannot open: "; other faults keep their own
    // wording.
    if (file.os_error) return file_fault(path, "cannot open: " + file.fault);
    if (!file.ok()) return file_fault(path, file.fault);
    // A returned member is not moved implicitly; without std::move the whole buffer would be
    // copied.
    return std::move(file.bytes);
}

namespace {

Outcome write_with(const std::string& path, std::span<const uint8_t> bytes,
                   platform::HostWriteKind kind) {
    const std::string fault = platform::host_write_file(path, bytes, kind);
    if (!fault.empty()) return file_fault(path, "cannot be written: " + fault);
    return done();
}

}  // namespace

Outcome write_host_file(const std::string& path, std::span<const uint8_t> bytes) {
    return write_with(path, bytes, platform::HostWriteKind::Kept);
}

Outcome write_remakeable_file(const std::string& path, std::span<const uint8_t> bytes) {
    return write_with(path, bytes, platform::HostWriteKind::Remakeable);
}

Outcome finish_host_stream(const std::string& path, platform::HostFileStream& stream) {
    // The path serves only the message here, so it must name the stream's own file.
    const std::string fault = stream.finish();
    if (!fault.empty()) return file_fault(path, "cannot be written: " + fault);
    return done();
}

Outcome check_output_path(const std::string& path) {
    const std::string fault = platform::host_write_fault(path);
    if (!fault.empty()) return file_fault(path, "cannot be written: " + fault);
    return done();
}

}  // namespace app
