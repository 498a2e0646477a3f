// The scripts the menu offers: the file-area names that hold an upper-case L directly
// followed by an upper-case C.

#include <algorithm>

#include "launcher/launcher.h"

namespace launcher {

namespace {

bool holds_lc(const uint8_t (&name)[ENTRY_NAME_BYTES]) {
    for (uint32_t i = 0; i + 1 < ENTRY_NAME_BYTES; ++i)
        if (name[i] == 'L' && name[i + 1] == 'C') return true;
    return false;
}

void copy_name(const uint8_t (&name)[ENTRY_NAME_BYTES], std::array<char, NAME_SLOT_BYTES>& slot) {
    slot.fill(0);
    for (uint32_t i = 0; i < ENTRY_NAME_BYTES && name[i] != 0; ++i) slot[i] = char(name[i]);
}

}  // namespace

void list_scripts(LauncherContext& l) {
    std::array<StorageListRecord, LISTING_RECORDS> records;
    const uint16_t listed = store_list(l.store, records.data(), LISTING_RECORDS);
    LauncherState& s = l.state;
    for (uint16_t i = 0; i < listed; ++i) {
        if (!holds_lc(records[i].name)) continue;
        // The tables hold 70 names; the menu reaches names 1 to 56 at most.
        if (s.name_count == NAME_SLOTS) break;
        copy_name(records[i].name, s.lookup_names[s.name_count]);
        copy_name(records[i].name, s.display_names[s.name_count]);
        ++s.name_count;
    }
}

}  // namespace launcher
