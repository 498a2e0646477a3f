/*
 * Decides whether a slot pointer leads to a well-formed store entry and, if so, where its data lie
 * and how long they are. slot_data steps back from the data to the entry's header, checks the
 * size, area byte and trailer against each other, then the whole entry against bounds read from
 * the store table on each call. The first mismatch yields nothing.
 */
#include "scriptapi/slot_entry.h"

#include "platform/memory/device_map.h"

namespace scriptapi {

namespace {

constexpr uint16_t ENTRY_AREA_OFF = 2;
// An entry ends in a zero byte followed by a repeat of its size word.
constexpr uint16_t TRAILER_ZERO_FROM_END = 3;
constexpr uint16_t TRAILER_SIZE_FROM_END = 2;

// A 3-byte store address: a word W and a byte H give H * 4096 + W.
uint32_t store_address(const platform::Memory& mem, uint32_t at) {
    // W = 0x0234 and H = 0x01 give 0x1000 + 0x0234 = 0x1234.
    return (uint32_t(mem.read8(at + 2)) << 12) + mem.read16(at);
}

struct StoreBounds {
    uint32_t first;     // first byte of the lowest area
    uint32_t used_end;  // last byte of the used part
};

StoreBounds store_bounds(const platform::Memory& mem) {
    uint16_t table_seg = uint16_t(mem.read16(platform::linear(platform::STORE_TABLE_WORD_SEG, 0)) +
                                  platform::STORE_TABLE_BIAS);
    uint32_t table = platform::linear(table_seg, 0);
    return {store_address(mem, table + STORE_RECORD_FIRST_AREA),
            store_address(mem, table + STORE_RECORD_USED_END)};
}

}  // namespace

std::optional<SlotData> slot_data(const platform::Memory& mem, platform::FarPtr slot,
                                  const StoreAreaLayout& layout) {
    if (slot.is_null()) return std::nullopt;
    uint32_t data = slot.linear();
    // The unsigned subtraction below would wrap for an address lower than the header length.
    if (data < layout.header_bytes) return std::nullopt;
    uint32_t entry = data - layout.header_bytes;
    uint16_t size = mem.read16(entry);
    // Keeps the returned length from wrapping below zero; a size equal to the overhead is an entry
    // with 0 data bytes.
    if (size < layout.overhead_bytes) return std::nullopt;
    uint32_t end = entry + size;  // one past the trailer
    if (end > platform::ADDRESS_SPACE_BYTES) return std::nullopt;
    if (mem.read8(entry + ENTRY_AREA_OFF) != layout.area) return std::nullopt;
    if (mem.read8(end - TRAILER_ZERO_FROM_END) != 0) return std::nullopt;
    if (mem.read16(end - TRAILER_SIZE_FROM_END) != size) return std::nullopt;
    StoreBounds store = store_bounds(mem);
    // used_end is itself a used byte, so it is compared with the entry's last byte, end - 1.
    if (entry < store.first || end - 1 > store.used_end) return std::nullopt;
    return SlotData{data, uint32_t(size - layout.overhead_bytes)};
}

}  // namespace scriptapi
