#pragma once
// The launcher's access to the device's file store: it reads and changes the store's
// area table and entries directly in device memory, where the OS publishes them.
//
// Entries of an area are a packed run sorted by name; all areas lie back to back, so
// changing an entry's size moves everything behind it up to the used end and shifts
// the start of every later area.

#include <array>
#include <cstdint>

#include "launcher/far_memory.h"
#include "launcher/near_heap.h"
#include "platform/memory/memory.h"
#include "platform/store/store_map.h"

namespace launcher {

// The store's layout is the OS's (platform/store/store_map.h); the launcher finds the
// table through the word at 004E:0000 like any program.
using platform::ENTRY_HEADER_BYTES;
using platform::ENTRY_MIN_BYTES;
using platform::ENTRY_NAME_BYTES;
using platform::ENTRY_NAME_OFFSET;
using platform::ENTRY_TRAILER_BYTES;
using platform::FILE_ENTRY_HEADER_BYTES;
constexpr uint8_t STORE_FILE_AREA = platform::FILE_AREA;
constexpr uint8_t STORE_PICTURE_AREA = platform::PICTURE_AREA;
constexpr uint8_t STORE_HIGHEST_RECORD = platform::STORE_RECORD_COUNT - 1;
constexpr uint8_t STORE_HIGHEST_CHANGEABLE_AREA = 15;
constexpr uint32_t ENTRY_AREA_OFFSET = 2;
constexpr uint32_t ENTRY_EXTRA_OFFSET = platform::ENTRY_HEADER_BYTES;
constexpr uint32_t ENTRY_EXTRA_BYTES = 8;

// store_update modes and results.
constexpr uint16_t STORE_CREATE = 0;
constexpr uint16_t STORE_CREATE_OR_RESIZE = 1;
constexpr uint16_t STORE_DELETE = 3;
constexpr int16_t STORE_OK = 0;
constexpr int16_t STORE_REFUSED = -1;
constexpr int16_t STORE_NO_ROOM = -2;
constexpr int32_t STORE_NOT_FOUND = -1;

// Filled by store_find; the unnamed bytes are left as they were.
struct StorageEntryInfo {
    uint8_t unused0[4];
    uint16_t area;
    uint8_t unused1[2];
    uint16_t offset;  // entry start, normalised
    uint16_t segment;
    uint16_t data_offset;  // first data byte, relative to segment
    uint16_t size;
    uint16_t data_length;
    uint8_t name[9];
    uint8_t unused2;
    uint8_t extra[9];  // file area: header bytes 11..18
};

struct StorageListRecord {
    uint8_t name[8];
    uint8_t terminator;
    uint8_t unused[5];
    uint16_t area;
};
static_assert(sizeof(StorageListRecord) == 16);

// The table's segment, read from 004E:0000 on first use and kept for the run.
struct StoreTableCache {
    bool known = false;
    uint16_t segment = 0;
};

// What the store routines are handed: device memory and the launcher's own data.
struct StoreContext {
    Memory& mem;
    StoreTableCache& table;
    NearHeap& heap;
};

// The area table.
uint32_t store_table_linear(StoreContext& s);
FarPtr store_area_start(StoreContext& s, uint8_t area);  // 0:0 above record 19
uint16_t store_area_count(StoreContext& s, uint8_t area);
uint32_t store_first_free(StoreContext& s);  // the byte after the used end

// Compares the searched name with an entry's 8 name bytes as unsigned bytes, stopping
// after the searched name's terminator: < 0 when the name sorts first, 0 when equal.
int store_name_compare(const Memory& mem, FarPtr entry, const char* name);

// Entry size (zero-extended) and info filled when found; STORE_NOT_FOUND, or 0 when
// info is null; 1 when found and info is null.
int32_t store_find(StoreContext& s, uint16_t area, const char* name, StorageEntryInfo* info);
// Names of the file area in store order; returns the number of records filled.
uint16_t store_list(StoreContext& s, StorageListRecord* records, uint16_t max);
// Creates, resizes or removes the named entry; STORE_OK, STORE_REFUSED or STORE_NO_ROOM.
int16_t store_update(StoreContext& s, uint8_t area, const char* name, uint16_t size, uint16_t mode);

}  // namespace launcher
