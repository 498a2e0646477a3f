#pragma once
// The data behind a slot pointer, as far as the file store vouches for it. A slot
// pointer addresses the first data byte of a store entry; the entry's own size word and
// trailer say how many data bytes there are. Script functions read and write only
// inside that length, so an entry that is shorter than expected, a pointer that does not
// lead to an entry of the right area, or an absent slot (0, 0) reaches nothing.

#include <cstdint>
#include <optional>

#include "platform/memory/far_ptr.h"
#include "platform/memory/memory.h"
#include "platform/store/store_map.h"

namespace scriptapi {

// Where an entry's data begin and how much of the entry is not data, per area.
struct StoreAreaLayout {
    uint8_t area;
    uint16_t header_bytes;    // size word, area byte, name (and extra bytes in the file area)
    uint16_t overhead_bytes;  // header and the 3-byte trailer
};
constexpr StoreAreaLayout FILE_AREA = {platform::FILE_AREA, platform::FILE_ENTRY_HEADER_BYTES,
                                       platform::FILE_ENTRY_MIN_BYTES};
constexpr StoreAreaLayout PICTURE_AREA = {platform::PICTURE_AREA, platform::ENTRY_HEADER_BYTES,
                                          platform::ENTRY_MIN_BYTES};

// The area table's records that bound the store: area 0 holds the lowest entries, and
// the used-end record the last byte of the used part.
constexpr uint16_t STORE_RECORD_FIRST_AREA =
    uint16_t(platform::store_record_offset(platform::OS_AREA));
constexpr uint16_t STORE_RECORD_USED_END =
    uint16_t(platform::store_record_offset(platform::RECORD_USED_END));

struct SlotData {
    uint32_t address;  // linear address of the first data byte
    uint32_t length;   // data bytes of the entry
};

// The entry's data, or nothing when the slot is absent or the store does not confirm it.
std::optional<SlotData> slot_data(const platform::Memory& mem, platform::FarPtr slot,
                                  const StoreAreaLayout& layout);

}  // namespace scriptapi
