#pragma once
// Where the device's OS keeps its file store, and how its area table is laid out.
//
// The word at 004E:0000 plus STORE_TABLE_BIAS is the segment of the area table. The
// table sits just above screen memory; the entries follow it, areas 0..16 back to back
// in increasing number. Area 0 holds the OS's own entry and ends where the file area
// (area 1) begins, at FILE_AREA_START: the work file, which sorts first there, then
// lies where both programs expect it. The store may grow up to STORE_LIMIT, the place
// the device keeps the interpreter's file for running it in place.

#include <array>
#include <cstdint>

#include "platform/memory/device_map.h"
#include "platform/memory/far_ptr.h"

namespace platform {

constexpr uint32_t STORE_TABLE_WORD = linear(STORE_TABLE_WORD_SEG, 0);  // 0x4E0
constexpr uint16_t STORE_TABLE_BIAS = 0x1D2;
// The first paragraph above screen memory.
constexpr uint16_t STORE_TABLE_SEG = SCREEN_SEG + PAGE_COUNT * PAGE_PARAGRAPHS;  // 0x1BE0
constexpr uint16_t STORE_TABLE_WORD_VALUE = STORE_TABLE_SEG - STORE_TABLE_BIAS;  // 0x1A0E
constexpr uint32_t STORE_TABLE = linear(STORE_TABLE_SEG, 0);                     // 0x1BE00

// Twenty 5-byte records; one byte (85) lies between record 16 and record 17.
constexpr int STORE_AREA_COUNT = 17;  // areas 0..16
constexpr int STORE_RECORD_COUNT = 20;
constexpr int RECORD_USED_END = 17;
constexpr int RECORD_MIRROR = 18;
constexpr int RECORD_MIRRORED = 3;
constexpr int RECORD_LIMIT = 19;
constexpr uint32_t STORE_TABLE_BYTES = 101;
constexpr uint32_t STORE_ADDRESS_BYTES = 3;

constexpr uint32_t store_record_offset(int record) {
    return 5u * uint32_t(record) + (record > 16 ? 1u : 0u);
}

// The used part of the store starts no lower than the paragraph after the table.
constexpr uint32_t STORE_LOWEST = 0x1BE70;
constexpr uint32_t STORE_BASE = STORE_LOWEST;  // area 0 of a freshly formatted store
constexpr uint32_t FILE_AREA_START = 0x1C20A;
constexpr uint32_t STORE_LIMIT = linear(INTERPRETER_FILE_SEG, 0);  // 0x40600

// Area numbers the OS and the launcher give a meaning.
constexpr uint8_t OS_AREA = 0;
constexpr uint8_t FILE_AREA = 1;
constexpr uint8_t PICTURE_AREA = 7;

// Entry layout: size word, area byte, 8 name bytes, then (file area only) 10 more
// header bytes; a 3-byte trailer (a zero byte and the size again) closes every entry.
constexpr uint32_t ENTRY_NAME_OFFSET = 3;
constexpr uint32_t ENTRY_NAME_BYTES = 8;
constexpr uint32_t ENTRY_HEADER_BYTES = 11;
constexpr uint32_t FILE_ENTRY_HEADER_BYTES = 21;
constexpr uint32_t ENTRY_TRAILER_BYTES = 3;
constexpr uint32_t ENTRY_MIN_BYTES = ENTRY_HEADER_BYTES + ENTRY_TRAILER_BYTES;            // 14
constexpr uint32_t FILE_ENTRY_MIN_BYTES = FILE_ENTRY_HEADER_BYTES + ENTRY_TRAILER_BYTES;  // 24
constexpr uint32_t ENTRY_MAX_BYTES = 0xFFFF;

constexpr uint32_t entry_header_bytes(uint8_t area) {
    return area == FILE_AREA ? FILE_ENTRY_HEADER_BYTES : ENTRY_HEADER_BYTES;
}

// The OS's own entry that fills area 0 of a freshly formatted store.
constexpr std::array<uint8_t, ENTRY_NAME_BYTES> OS_ENTRY_NAME = {'S', 'Y', 'S', 'T',
                                                                 'E', 'M', 0,   0};
constexpr uint32_t OS_ENTRY_BYTES = FILE_AREA_START - STORE_BASE;  // 922

static_assert(STORE_TABLE + STORE_TABLE_BYTES <= STORE_LOWEST);
static_assert(OS_ENTRY_BYTES >= ENTRY_MIN_BYTES);

}  // namespace platform
