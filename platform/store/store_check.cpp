/*
 * Decides whether an image is a well-formed store and words the first fault it meets. store_fault
 * checks the table first (base, used end, limit, mirror record, order of the areas), then
 * area_fault walks the entries of each area. That order matters: the walk turns addresses into
 * indexes of the used bytes without a bounds check of its own, and relies on the table checks
 * having placed every area inside them.
 */
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/store/store_image.h"

namespace platform {

namespace {

std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* fmt, ...) {
    // A longer message is cut to 255 characters, as vsnprintf keeps room for the terminator.
    char text[256];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    return text;
}

std::string printable_name(const uint8_t* name) {
    std::string s;
    // A name that fills all 8 bytes has no terminator, so the length bounds the loop as well.
    for (uint32_t i = 0; i < ENTRY_NAME_BYTES && name[i] != 0; ++i) {
        if (name[i] >= 0x20 && name[i] < 0x7F && name[i] != '"' && name[i] != '\\')
            s.push_back(char(name[i]));
        else
            s += format("\\x%02X", name[i]);
    }
    return s;
}

// Compares raw bytes, not decoded addresses, because different bytes can decode alike: word 0x1000
// with high byte 0 and word 0 with high byte 1 both give 0x1000.
bool same_address_bytes(const StoreTable& t, int a, int b) {
    return std::memcmp(&t[store_record_offset(a)], &t[store_record_offset(b)],
                       STORE_ADDRESS_BYTES) == 0;
}

// The entries of one area, from its start up to where the next area starts.
std::optional<std::string> area_fault(const StoreImage& image, int area, uint32_t start,
                                      uint32_t end) {
    const auto byte_at = [&](uint32_t address) { return image.used[address - image.base]; };
    const auto word_at = [&](uint32_t address) {
        return uint32_t(byte_at(address) | (byte_at(address + 1) << 8));
    };
    // The minimum also keeps the name and trailer reads below inside the entry, and a size of zero
    // from stalling the walk.
    const uint32_t least = area == FILE_AREA ? FILE_ENTRY_MIN_BYTES : ENTRY_MIN_BYTES;
    const uint8_t* previous_name = nullptr;
    uint32_t entries = 0;
    for (uint32_t at = start; at < end;) {
        if (end - at < 2)
            return format("area %d: entry at 0x%05X has no room for its size word", area, at);
        const uint32_t size = word_at(at);
        if (size < least)
            return format(
                "area %d: entry at 0x%05X is %u bytes, less than the %u of an empty entry", area,
                at, size, least);
        // Compared with the remainder, which cannot wrap since at < end. Past this check the whole
        // entry lies in the area, and the walk can only stop exactly at its end.
        if (size > end - at)
            return format("area %d: entry at 0x%05X of %u bytes runs past the area's end at 0x%05X",
                          area, at, size, end);
        if (byte_at(at + 2) != area)
            return format("area %d: entry at 0x%05X carries area number %u", area, at,
                          byte_at(at + 2));
        // For a 14-byte entry at 0x1BE70 the zero byte is at 0x1BE7B and the repeated size at
        // 0x1BE7C.
        if (byte_at(at + size - 3) != 0 || word_at(at + size - 2) != size)
            return format("area %d: entry at 0x%05X has a trailer that does not repeat its size %u",
                          area, at, size);
        const uint8_t* name = &image.used[at + ENTRY_NAME_OFFSET - image.base];
        if (name[0] == 0) return format("area %d: entry at 0x%05X has an empty name", area, at);
        const uint8_t* terminator =
            static_cast<const uint8_t*>(std::memchr(name, 0, ENTRY_NAME_BYTES));
        // No terminator means a full 8-byte name with nothing to check after it. Otherwise the
        // rest must be zero, so that the 8-byte comparison below cannot tell two equal names apart
        // by their padding.
        if (terminator)
            for (const uint8_t* p = terminator; p < name + ENTRY_NAME_BYTES; ++p)
                if (*p != 0)
                    return format("area %d: entry at 0x%05X has bytes after the end of its name",
                                  area, at);
        if (previous_name && std::memcmp(previous_name, name, ENTRY_NAME_BYTES) >= 0)
            return format("area %d: entry \"%s\" at 0x%05X is out of name order or repeats a name",
                          area, printable_name(name).c_str(), at);
        previous_name = name;
        ++entries;
        at += size;
    }
    const uint16_t count = table_count(image.table, area);
    // An empty area skips the loop and must therefore have a count of 0.
    if (entries != count)
        return format("area %d counts %u entries but its chain holds %u", area, count, entries);
    return std::nullopt;
}

}  // namespace

std::optional<std::string> store_fault(const StoreImage& image) {
    const StoreTable& t = image.table;
    const uint32_t base = image.base;
    // Summed in 64 bits so that a huge base cannot wrap round to a plausible end.
    const uint64_t first_free = uint64_t(base) + image.used.size();
    if (base < STORE_LOWEST)
        return format("the store starts at 0x%05X, below 0x%05X where the area table ends", base,
                      STORE_LOWEST);
    if (table_address(t, 0) != base)
        return format("area 0 starts at 0x%05X but the used bytes start at 0x%05X",
                      table_address(t, 0), base);
    // The record holds the last used byte, not the first free one: a fresh store has 0x1C209 here
    // and ends before 0x1C20A.
    if (uint64_t(table_address(t, RECORD_USED_END)) + 1 != first_free)
        return format("the used end is 0x%05X but the used bytes end at 0x%05llX",
                      table_address(t, RECORD_USED_END), (unsigned long long)(first_free - 1));
    const uint32_t limit = table_address(t, RECORD_LIMIT);
    if (limit > STORE_LIMIT)
        return format("the limit address 0x%05X lies past 0x%05X", limit, STORE_LIMIT);
    if (first_free > limit)
        return format("the used part ends at 0x%05llX, past the limit address 0x%05X",
                      (unsigned long long)(first_free - 1), limit);
    if (!same_address_bytes(t, RECORD_MIRROR, RECORD_MIRRORED))
        return format("record 18 (0x%05X) does not mirror record 3 (0x%05X)",
                      table_address(t, RECORD_MIRROR), table_address(t, RECORD_MIRRORED));
    uint32_t previous = base;
    for (int area = 0; area < STORE_AREA_COUNT; ++area) {
        const uint32_t start = table_address(t, area);
        // Equal starts are allowed, since an empty area begins where the next one does.
        if (start < previous || start > first_free)
            return format("area %d starts at 0x%05X, %s", area, start,
                          start < previous ? "before the area in front of it"
                                           : "past the end of the used part");
        previous = start;
    }
    // A second loop, because an area ends at the start of the next, which has to be checked before
    // it is used as a bound.
    for (int area = 0; area < STORE_AREA_COUNT; ++area) {
        const uint32_t start = table_address(t, area);
        const uint32_t end =
            area + 1 < STORE_AREA_COUNT ? table_address(t, area + 1) : uint32_t(first_free);
        if (auto fault = area_fault(image, area, start, end)) return fault;
    }
    return std::nullopt;
}

}  // namespace platform
