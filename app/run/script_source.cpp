/*
 * Turns a script file into chunk bytes: the file is read under a size cap, handed on unchanged if
 * it starts with the four signature bytes, and otherwise compiled as text under its own path.
 */
#include "app/run/script_source.h"

#include <filesystem>

#include "app/keys/text_util.h"
#include "app/run/host_files.h"

namespace app {

namespace {
// Lua source is text of any length a person writes; a chunk is far smaller.
constexpr uint64_t MAX_SCRIPT_BYTES = 16u << 20;
}  // namespace

bool is_device_chunk(std::span<const uint8_t> bytes) {
    return bytes.size() >= 4 && bytes[0] == 0x1B && bytes[1] == 'L' && bytes[2] == 'u' &&
           bytes[3] == 'a';
}

Expected<std::vector<uint8_t>> read_script_file(const std::string& path) {
    return read_host_file(path, MAX_SCRIPT_BYTES, "a script can be");
}

Expected<std::vector<uint8_t>> script_chunk(const std::string& path) {
    auto bytes = read_script_file(path);
    if (!bytes) return bytes.fault();
    if (is_device_chunk(*bytes)) return std::move(*bytes);
    return compile_source(std::string(bytes->begin(), bytes->end()), path);
}

std::string default_script_name(const std::string& path) {
    std::string stem = std::filesystem::path(path).stem().string();
    // The cut follows the removal of folder and extension and counts bytes, so
    // "games/racetrack.lua" gives "RACETRAC".
    if (stem.size() > 8) stem.resize(8);
    return to_upper(stem);
}

}  // namespace app
