// The one operation that changes the store. A failed call changes nothing: every
// refusal is decided before the first byte is written.

#include <algorithm>
#include <vector>

#include "launcher/store_walk.h"

namespace launcher {

namespace {

constexpr uint32_t FAR_POINTER_BYTES = 4;

// Adds d to a table record's address: the word takes the sum, a carry out of its 16
// bits adds 16 to the high byte, a borrow takes 16 from it.
void shift_record(Memory& mem, uint32_t record, int32_t d) {
    int32_t word = int32_t(mem.read16(record)) + d;
    uint8_t high = mem.read8(record + 2);
    if (word >= 0x10000) {
        word -= 0x10000;
        high = uint8_t(high + 16);
    } else if (word < 0) {
        word += 0x10000;
        high = uint8_t(high - 16);
    }
    mem.write16(record, uint16_t(word));
    mem.write8(record + 2, high);
}

// far_zero clears at most one chunk per call; an entry can be up to 15 bytes longer,
// and those bytes would otherwise keep what lay there before the move.
void zero_block(Memory& mem, uint32_t start, uint32_t count) {
    while (count > 0) {
        const uint16_t n = uint16_t(std::min<uint32_t>(count, FAR_CHUNK_MAX));
        const FarPtr p = linear_to_far(start);
        far_zero(mem, p.seg, p.off, n, false);
        start += n;
        count -= n;
    }
}

struct Search {
    bool found = false;
    int16_t mid = 0;
    int last = 0;  // the last comparison: name minus entry mid
};

// Binary search with signed 16-bit bounds; the list heap keeps cnt far below 32768.
Search search(const Memory& mem, const std::vector<FarPtr>& list, uint16_t cnt, const char* name) {
    Search r;
    int16_t lo = 0;
    int16_t hi = int16_t(cnt - 1);
    while (!r.found && lo <= hi) {
        r.mid = int16_t((lo + hi) >> 1);
        r.last = store_name_compare(mem, list[size_t(r.mid)], name);
        if (r.last == 0)
            r.found = true;
        else if (r.last < 0)
            hi = int16_t(r.mid - 1);
        else
            lo = int16_t(r.mid + 1);
    }
    return r;
}

}  // namespace

int16_t store_update(StoreContext& s, uint8_t area, const char* name, uint16_t size,
                     uint16_t mode) {
    Memory& mem = s.mem;
    if (mode != STORE_DELETE && size < ENTRY_MIN_BYTES) return STORE_REFUSED;
    if (name[0] == 0) return STORE_REFUSED;
    if (area > STORE_HIGHEST_CHANGEABLE_AREA) return STORE_REFUSED;
    if (area == 0) return STORE_OK;
    if (mode == STORE_DELETE) size = 0;

    const FarPtr start = store_area_start(s, area);
    const uint16_t cnt = store_area_count(s, area);
    const uint32_t first_free = store_first_free(s);
    const uint32_t limit = far_to_linear(store_area_start(s, platform::RECORD_LIMIT));

    auto list_memory = s.heap.allocate((uint32_t(cnt) + 1) * FAR_POINTER_BYTES);
    if (!list_memory) return STORE_NO_ROOM;
    std::vector<FarPtr> list;
    list.reserve(size_t(cnt) + 1);

    // The walk must find exactly cnt entries: the search and the list rely on it, so an
    // area whose count disagrees with its chain is refused untouched.
    FarPtr at = start;
    while (entry_in_chain(mem, at, area, first_free)) {
        if (list.size() == cnt || !entry_sound(mem, at)) return STORE_REFUSED;
        list.push_back(at);
        at = far_advance(at, entry_size(mem, at));
    }
    // The chain also has to end inside the used part, or the move below would run wild.
    if (list.size() != cnt || far_to_linear(at) > first_free) return STORE_REFUSED;
    list.push_back(at);

    const Search found = cnt == 0 ? Search{} : search(mem, list, cnt, name);
    uint16_t old_size = 0;
    size_t position = 0;
    if (found.found) {
        if (mode == STORE_CREATE) return STORE_REFUSED;
        old_size = entry_size(mem, list[size_t(found.mid)]);
        if (old_size == size) return STORE_OK;
        position = size_t(found.mid) + 1;
    } else {
        if (mode == STORE_DELETE) return STORE_REFUSED;
        position = size_t(found.mid) + (found.last > 0 ? 1 : 0);
    }
    const FarPtr p = list[position];
    const int32_t change = int32_t(size) - int32_t(old_size);
    if (mode != STORE_DELETE && first_free + uint32_t(change) > limit) return STORE_NO_ROOM;

    // Everything from p up to and including the used end moves by the size change.
    const uint32_t from = far_to_linear(p);
    const FarPtr to = linear_to_far(from + uint32_t(change));
    far_move(mem, p.seg, p.off, to.seg, to.off, first_free - from);

    const uint32_t entry = far_to_linear(found.found ? list[position - 1] : list[position]);
    if (old_size < size) {
        // A new entry is cleared whole; a grown one from its old trailer on, so its data
        // keep their place.
        const uint32_t clear_from = found.found ? entry + old_size - ENTRY_TRAILER_BYTES : entry;
        zero_block(mem, clear_from, uint32_t(size - old_size));
    } else {
        // What the shrink left behind at the top of the old used part.
        const uint32_t freed = uint32_t(old_size - size);
        zero_block(mem, first_free - freed, freed);
    }

    if (mode != STORE_DELETE) {
        mem.write16(entry, size);
        mem.write8(entry + ENTRY_AREA_OFFSET, area);
        if (!found.found) {
            for (uint32_t i = 0; i < ENTRY_NAME_BYTES; ++i) {
                mem.write8(entry + ENTRY_NAME_OFFSET + i, uint8_t(name[i]));
                if (name[i] == 0) break;
            }
        }
        mem.write8(entry + size - ENTRY_TRAILER_BYTES, 0);
        mem.write16(entry + size - 2, size);
    }

    const uint32_t table = store_table_linear(s);
    const uint32_t count_at =
        table + platform::store_record_offset(area) + platform::STORE_ADDRESS_BYTES;
    if (!found.found) mem.write16(count_at, uint16_t(cnt + 1));
    if (mode == STORE_DELETE) mem.write16(count_at, uint16_t(cnt - 1));
    for (int k = area + 1; k <= platform::RECORD_USED_END; ++k)
        shift_record(mem, table + platform::store_record_offset(k), change);

    const uint32_t mirrored = table + platform::store_record_offset(platform::RECORD_MIRRORED);
    const uint32_t mirror = table + platform::store_record_offset(platform::RECORD_MIRROR);
    for (uint32_t i = 0; i < platform::STORE_ADDRESS_BYTES; ++i)
        mem.write8(mirror + i, mem.read8(mirrored + i));
    return STORE_OK;
}

}  // namespace launcher
