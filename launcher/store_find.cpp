/*
 * Finds an entry by walking its area's chain from the start and comparing names, using neither the
 * area's count nor the name order. With an info record the result is the entry size or
 * STORE_NOT_FOUND; without one it is 1 or 0.
 */
#include "launcher/store_walk.h"

namespace launcher {

namespace {

void fill_info(const Memory& mem, FarPtr entry, uint16_t area, StorageEntryInfo& info) {
    // Rebuilding the address from its linear value gives info the form linear_to_far produces,
    // whatever segment and offset the walk arrived with.
    const FarPtr at = linear_to_far(far_to_linear(entry));
    const uint32_t start = far_to_linear(at);
    const bool file_area = area == STORE_FILE_AREA;
    const uint16_t size = entry_size(mem, at);
    info.area = area;
    info.offset = at.off;
    info.segment = at.seg;
    info.data_offset =
        uint16_t(at.off + (file_area ? FILE_ENTRY_HEADER_BYTES : ENTRY_HEADER_BYTES));
    info.size = size;
    // This wraps for an entry shorter than its header and trailer, so callers compare info.size
    // with those first.
    info.data_length = uint16_t(size - (file_area ? FILE_ENTRY_HEADER_BYTES : ENTRY_HEADER_BYTES) -
                                ENTRY_TRAILER_BYTES);
    for (uint32_t i = 0; i < ENTRY_NAME_BYTES; ++i)
        info.name[i] = mem.read8(start + ENTRY_NAME_OFFSET + i);
    info.name[ENTRY_NAME_BYTES] = 0;
    for (uint32_t i = 0; i < ENTRY_EXTRA_BYTES; ++i)
        info.extra[i] = file_area ? mem.read8(start + ENTRY_EXTRA_OFFSET + i) : 0;
    info.extra[ENTRY_EXTRA_BYTES] = 0;
}

}  // namespace

int32_t store_find(StoreContext& s, uint16_t area, const char* name, StorageEntryInfo* info) {
    const int32_t not_found = info ? STORE_NOT_FOUND : 0;
    if (area == 0) return not_found;
    const uint32_t first_free = store_first_free(s);
    // An area above 255 is cut here but compared whole in entry_in_chain: 0x0103 starts at area
    // 3's entries, matches none and is not found.
    FarPtr entry = store_area_start(s, uint8_t(area));
    while (entry_in_chain(s.mem, entry, area, first_free) && entry_sound(s.mem, entry)) {
        if (store_name_compare(s.mem, entry, name) == 0) {
            if (!info) return 1;
            fill_info(s.mem, entry, area, *info);
            return info->size;
        }
        entry = far_advance(entry, entry_size(s.mem, entry));
    }
    return not_found;
}

}  // namespace launcher
