/*
 * Lists, writes, deletes and reads store entries by name, working directly on the machine's memory
 * through one shared StoreContext. Changes go through store_update, which moves entries and keeps
 * the table in step; lookups go through store_find, and only the data bytes are copied here. Names
 * are checked before either routine sees them. An address from a listing or a lookup holds only
 * until the next change, which may move the entries behind it.
 */
#include "launcher/store_editor.h"

#include <algorithm>
#include "platform/support/bit_cast.h"

#include "launcher/launcher_map.h"
#include "launcher/store_walk.h"

namespace launcher {

namespace {

// The store routines take a zero-terminated name, so one with a 0 inside would be cut short and
// could match another entry.
bool valid_name(std::string_view name) {
    return !name.empty() && name.size() <= ENTRY_NAME_BYTES &&
           name.find('\0') == std::string_view::npos;
}

uint32_t overhead(uint8_t area) {
    return (area == STORE_FILE_AREA ? FILE_ENTRY_HEADER_BYTES : ENTRY_HEADER_BYTES) +
           ENTRY_TRAILER_BYTES;
}

}  // namespace

std::vector<StoreEntryListing> StoreEditor::list(uint8_t area) {
    std::vector<StoreEntryListing> entries;
    if (area >= platform::STORE_AREA_COUNT) return entries;
    Memory& mem = context_.mem;
    const uint32_t first_free = store_first_free(context_);
    // The entry_sound test also keeps the walk moving: a size word of 0 would leave it on the same
    // entry for ever.
    for (FarPtr at = store_area_start(context_, area);
         entry_in_chain(mem, at, area, first_free) && entry_sound(mem, at);
         at = far_advance(at, entry_size(mem, at))) {
        StoreEntryListing e;
        const uint32_t start = far_to_linear(at);
        for (uint32_t i = 0; i < ENTRY_NAME_BYTES; ++i) {
            const uint8_t c = mem.read8(start + ENTRY_NAME_OFFSET + i);
            if (c == 0) break;
            e.name.push_back(char(c));
        }
        e.size = entry_size(mem, at);
        // The min gives an entry shorter than its header and trailer a length of 0, where a plain
        // subtraction would wrap.
        e.data_length = uint16_t(e.size - std::min<uint32_t>(e.size, overhead(area)));
        e.address = start;
        entries.push_back(std::move(e));
    }
    return entries;
}

int16_t StoreEditor::put(uint8_t area, std::string_view name, std::span<const uint8_t> data) {
    if (!valid_name(name) || area < 1 || area > STORE_HIGHEST_CHANGEABLE_AREA) return STORE_REFUSED;
    const uint32_t size = overhead(area) + uint32_t(data.size());
    // data.size() is tested by itself because size was cut to 32 bits: a length of 2^32 would
    // leave just the overhead and pass the second test.
    if (data.size() > platform::ENTRY_MAX_BYTES || size > platform::ENTRY_MAX_BYTES)
        return STORE_REFUSED;
    const std::string z(name);
    const int16_t result =
        store_update(context_, area, z.c_str(), uint16_t(size), STORE_CREATE_OR_RESIZE);
    if (result != STORE_OK) return result;
    // The entry is looked up only after the update, since creating or resizing it settles where
    // its data lie.
    StorageEntryInfo info{};
    store_find(context_, area, z.c_str(), &info);
    memory_.write_block(far_to_linear(info.data_offset, info.segment), data);
    return STORE_OK;
}

// The area is left to store_update: area 0 gives STORE_OK with nothing deleted, and a name that is
// not there gives STORE_REFUSED.
int16_t StoreEditor::remove(uint8_t area, std::string_view name) {
    if (!valid_name(name)) return STORE_REFUSED;
    return store_update(context_, area, std::string(name).c_str(), 0, STORE_DELETE);
}

std::optional<std::vector<uint8_t>> StoreEditor::read(uint8_t area, std::string_view name) {
    if (!valid_name(name)) return std::nullopt;
    StorageEntryInfo info{};
    if (store_find(context_, area, std::string(name).c_str(), &info) == STORE_NOT_FOUND)
        return std::nullopt;
    const uint32_t least = overhead(uint8_t(area));
    // For an entry shorter than its header and trailer, data_length from store_find has wrapped to
    // a large number, so it counts only once the size has been checked.
    std::vector<uint8_t> data(info.size >= least ? info.data_length : 0);
    memory_.read_block(far_to_linear(info.data_offset, info.segment), data);
    return data;
}

std::optional<std::vector<float>> StoreEditor::save_slot_numbers(int slot) {
    if (slot < 1 || slot > SAVE_SLOT_COUNT) return std::nullopt;
    const auto data = read(STORE_FILE_AREA, save_slot_name(slot - 1).data());
    if (!data) return std::nullopt;
    // Bytes left over after the last whole group of four are dropped: 10 data bytes give 2
    // numbers.
    std::vector<float> numbers(std::min<size_t>(data->size() / 4, SAVE_SLOT_NUMBERS));
    for (size_t i = 0; i < numbers.size(); ++i) {
        const uint8_t* b = &(*data)[4 * i];
        // The bytes are joined low byte first, whatever the host's own order: 00 00 80 3F becomes
        // 0x3F800000, which is 1.0.
        numbers[i] = platform::bit_cast<float>(b[0] | (uint32_t(b[1]) << 8) |
                                               (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24));
    }
    return numbers;
}

}  // namespace launcher
