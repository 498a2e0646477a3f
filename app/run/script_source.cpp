#include "app/run/script_source.h"

#include <filesystem>

#include "app/keys/text_util.h"
#include "app/run/host_files.h"

namespace app {

bool is_device_chunk(std::span<const uint8_t> bytes) {
    return bytes.size() >= 4 && bytes[0] == 0x1B && bytes[1] == 'L' && bytes[2] == 'u' &&
           bytes[3] == 'a';
}

Expected<std::vector<uint8_t>> script_chunk(const std::string& path) {
    auto bytes = read_host_file(path);
    if (!bytes) return bytes.fault();
    if (is_device_chunk(*bytes)) return std::move(*bytes);
    return compile_source(std::string(bytes->begin(), bytes->end()), path);
}

std::string default_script_name(const std::string& path) {
    std::string stem = std::filesystem::path(path).stem().string();
    if (stem.size() > 8) stem.resize(8);
    return to_upper(stem);
}

}  // namespace app
