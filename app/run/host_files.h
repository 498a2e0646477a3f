#pragma once
// Whole files of the host, read and written with messages that name the file and the
// fault. Writes go to a temporary file beside the target and are renamed into place,
// so a reader never sees half a file.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "app/cli/fault.h"

namespace app {

// Files larger than this are refused: nothing nimbaro reads is near it.
constexpr uint64_t MAX_HOST_FILE_BYTES = 64u << 20;

Expected<std::vector<uint8_t>> read_host_file(const std::string& path);
Outcome write_host_file(const std::string& path, std::span<const uint8_t> bytes);

}  // namespace app
