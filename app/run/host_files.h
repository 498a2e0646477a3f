#pragma once
// Whole files of the host, read and written with messages that name the file and the
// fault. Reads take only a regular file of a plausible size, checked before a byte is
// read; writes go through the host's one writer (platform/host/host_file.h): a file is
// replaced atomically, a device or FIFO written in place, "-" is standard output.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/cli/fault.h"
#include "platform/host/host_file_stream.h"

namespace app {

// Files larger than this are refused: nothing nimbaro reads is near it.
constexpr uint64_t MAX_HOST_FILE_BYTES = 64u << 20;

// `limit_words` says what the bound stands for in the refusal ("a key map can be").
Expected<std::vector<uint8_t>> read_host_file(const std::string& path,
                                              uint64_t max_bytes = MAX_HOST_FILE_BYTES,
                                              std::string_view limit_words = "nimbaro reads");
Outcome write_host_file(const std::string& path, std::span<const uint8_t> bytes);
// Output a run makes again (a screenshot, a GIF): the same path rules, without the
// flushes to the disk that keep user data through a power cut.
Outcome write_remakeable_file(const std::string& path, std::span<const uint8_t> bytes);
// Puts a file written piece by piece in place, with the same messages as the writes.
Outcome finish_host_stream(const std::string& path, platform::HostFileStream& stream);
// Finds out before a run whether `path` can be written, with the OS's reason if not.
Outcome check_output_path(const std::string& path);

}  // namespace app
