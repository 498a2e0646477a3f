#pragma once
// What nimbaro run and nimbaro store add accept as a script: Lua source, compiled
// first, or a device chunk, known by its signature (ESC "Lua").

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "app/cli/fault.h"

namespace app {

bool is_device_chunk(std::span<const uint8_t> bytes);

// A script file's bytes, source or chunk, once its kind and size are checked.
Expected<std::vector<uint8_t>> read_script_file(const std::string& path);
// The chunk of a script file; a compile error is the compiler's "FILE:LINE: message".
Expected<std::vector<uint8_t>> script_chunk(const std::string& path);
// Source text to a chunk, under the file name errors are to name.
Expected<std::vector<uint8_t>> compile_source(const std::string& text,
                                              const std::string& file_name);

// The store name a script gets by default: its file's base name without the
// extension, in upper case, cut to 8 characters.
std::string default_script_name(const std::string& path);

}  // namespace app
