// The area table and the name order shared by lookup, listing and change.

#include "launcher/store.h"

namespace launcher {

// The segment is worked out once and kept in s.table, so a later change to the word at
// STORE_TABLE_WORD goes unseen while known stays true.
uint32_t store_table_linear(StoreContext& s) {
    if (!s.table.known) {
        s.table.segment =
            uint16_t(s.mem.read16(platform::STORE_TABLE_WORD) + platform::STORE_TABLE_BIAS);
        s.table.known = true;
    }
    return far_to_linear(0, s.table.segment);
}

// The high byte counts steps of 4096 bytes and the word is added to them: high 0x10 with word
// 0x0234 gives 0x1023:0004, linear 0x10234.
FarPtr store_area_start(StoreContext& s, uint8_t area) {
    if (area > STORE_HIGHEST_RECORD) return FarPtr{0, 0};
    const uint32_t record = store_table_linear(s) + platform::store_record_offset(area);
    const uint16_t word = s.mem.read16(record);
    const uint8_t high = s.mem.read8(record + 2);
    return FarPtr{uint16_t(high * 256 + (word >> 4)), uint16_t(word & 0xF)};
}

uint16_t store_area_count(StoreContext& s, uint8_t area) {
    return s.mem.read16(store_table_linear(s) + platform::store_record_offset(area) +
                        platform::STORE_ADDRESS_BYTES);
}

// The record holds the last used byte, so adding 1 gives the exclusive bound that entry_in_chain
// tests against.
uint32_t store_first_free(StoreContext& s) {
    return far_to_linear(store_area_start(s, platform::RECORD_USED_END)) + 1;
}

// Positive when name sorts after the entry, the sign that steers the binary search in
// store_update. Bytes compare as unsigned, and whatever follows a shared 0 is ignored.
int store_name_compare(const Memory& mem, FarPtr entry, const char* name) {
    const uint32_t at = far_to_linear(entry) + ENTRY_NAME_OFFSET;
    for (uint32_t i = 0; i < ENTRY_NAME_BYTES; ++i) {
        const uint8_t searched = uint8_t(name[i]);
        const uint8_t stored = mem.read8(at + i);
        if (searched != stored) return int(searched) - int(stored);
        if (searched == 0) break;
    }
    return 0;
}

}  // namespace launcher
