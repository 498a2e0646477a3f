/*
 * Checks the launch block's marker, follows the segment and offset stored there to the chunk, then
 * steps back into the entry's header for the name.
 */
#include "app/run/handoff_name.h"

#include "devlib/handoff_map.h"
#include "platform/store/store_map.h"

namespace app {

std::optional<std::string> handed_off_script(const platform::Memory& memory) {
    const auto field = [&](uint16_t offset) {
        return memory.read16(platform::linear(devlib::LAUNCH_BLOCK_SEG, offset));
    };
    if (field(devlib::LAUNCH_MARKER_OFF) != devlib::LAUNCH_MARKER) return std::nullopt;
    const uint32_t chunk = platform::linear(field(devlib::LAUNCH_CHUNK_SEGMENT_OFF),
                                            field(devlib::LAUNCH_CHUNK_OFFSET_OFF));
    // The chunk is the data of a file-area entry: its name lies in the entry's header.
    const uint32_t name = chunk - platform::FILE_ENTRY_HEADER_BYTES + platform::ENTRY_NAME_OFFSET;
    std::string text;
    for (uint32_t i = 0; i < platform::ENTRY_NAME_BYTES; ++i) {
        const uint8_t c = memory.read8(name + i);
        // Zero is tested first because it is also below a space: A, B, 0 gives "AB", not nullopt.
        // A name filling the whole field needs no zero.
        if (c == 0) break;
        if (c < ' ' || c >= 0x7F) return std::nullopt;
        text.push_back(char(c));
    }
    if (text.empty()) return std::nullopt;
    return text;
}

}  // namespace app
