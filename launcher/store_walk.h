#pragma once
// Walking an area's chain of entries. The chain goes on while the current entry carries
// the area's number; it never goes past the used end, so a damaged store (a size word
// of 0, stray bytes above the used end) cannot keep a walk going for ever.

#include "launcher/store.h"

namespace launcher {

inline uint16_t entry_size(const Memory& mem, FarPtr entry) {
    return mem.read16(far_to_linear(entry));
}

inline uint8_t entry_area(const Memory& mem, FarPtr entry) {
    return mem.read8(far_to_linear(entry) + ENTRY_AREA_OFFSET);
}

inline bool entry_in_chain(const Memory& mem, FarPtr entry, uint16_t area, uint32_t first_free) {
    return far_to_linear(entry) < first_free && entry_area(mem, entry) == area;
}

inline bool entry_sound(const Memory& mem, FarPtr entry) {
    return entry_size(mem, entry) >= ENTRY_MIN_BYTES;
}

}  // namespace launcher
