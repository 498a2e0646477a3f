/*
 * Copies the names of the file area's entries, in store order, into a caller's array that must
 * have room for max records. Unfilled records stay zero, and a result equal to max may mean that
 * more entries follow.
 */
#include <cstring>

#include "launcher/store_walk.h"

namespace launcher {

uint16_t store_list(StoreContext& s, StorageListRecord* records, uint16_t max) {
    std::memset(records, 0, size_t(max) * sizeof(StorageListRecord));
    const uint32_t first_free = store_first_free(s);
    FarPtr entry = store_area_start(s, STORE_FILE_AREA);
    uint16_t filled = 0;
    while (entry_in_chain(s.mem, entry, STORE_FILE_AREA, first_free) && entry_sound(s.mem, entry) &&
           filled < max) {
        StorageListRecord& record = records[filled++];
        const uint32_t start = far_to_linear(entry);
        // All 8 bytes are copied, even past a 0; the terminator closes a name that fills them.
        for (uint32_t i = 0; i < ENTRY_NAME_BYTES; ++i)
            record.name[i] = s.mem.read8(start + ENTRY_NAME_OFFSET + i);
        record.terminator = 0;
        record.area = STORE_FILE_AREA;
        entry = far_advance(entry, entry_size(s.mem, entry));
    }
    return filled;
}

}  // namespace launcher
