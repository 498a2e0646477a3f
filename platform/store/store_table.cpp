/*
 * Reads and writes the area table's fields byte by byte, independent of host byte order, and
 * builds the freshly formatted store with them. Setter and getter must agree on the address form,
 * since store_fault reads back what empty_store_image lays out.
 */
#include "platform/store/store_image.h"

namespace platform {

uint32_t table_address(const StoreTable& table, int record) {
    const uint32_t at = store_record_offset(record);
    const uint32_t word = table[at] | (uint32_t(table[at + 1]) << 8);
    return uint32_t(table[at + 2]) * 4096 + word;
}

void set_table_address(StoreTable& table, int record, uint32_t address) {
    // The high byte keeps whole 64 KiB steps (16 * 4096), as the OS's carries do.
    const uint32_t at = store_record_offset(record);
    table[at] = uint8_t(address);
    table[at + 1] = uint8_t(address >> 8);
    // 0x1C20A is stored as word 0xC20A and high byte 0x10, which reads back as 0x10 * 4096 +
    // 0xC20A. Addresses from 0x100000 up do not fit.
    table[at + 2] = uint8_t((address >> 16) << 4);
}

uint16_t table_count(const StoreTable& table, int area) {
    const uint32_t at = store_record_offset(area) + STORE_ADDRESS_BYTES;
    return uint16_t(table[at] | (table[at + 1] << 8));
}

void set_table_count(StoreTable& table, int area, uint16_t count) {
    const uint32_t at = store_record_offset(area) + STORE_ADDRESS_BYTES;
    table[at] = uint8_t(count);
    table[at + 1] = uint8_t(count >> 8);
}

StoreImage empty_store_image() {
    StoreImage image;
    image.base = STORE_BASE;
    set_table_address(image.table, 0, STORE_BASE);
    set_table_count(image.table, 0, 1);
    // Sharing one start makes these areas empty, matching their counts, left at zero.
    for (int area = FILE_AREA; area < STORE_AREA_COUNT; ++area)
        set_table_address(image.table, area, FILE_AREA_START);
    set_table_address(image.table, RECORD_USED_END, FILE_AREA_START - 1);
    // Copied after the loop has set record 3, because the check compares raw bytes.
    for (uint32_t i = 0; i < STORE_ADDRESS_BYTES; ++i)
        image.table[store_record_offset(RECORD_MIRROR) + i] =
            image.table[store_record_offset(RECORD_MIRRORED) + i];
    set_table_address(image.table, RECORD_LIMIT, STORE_LIMIT);

    // The OS entry: header, zero data, trailer.
    std::vector<uint8_t>& e = image.used;
    // The zero fill also supplies the trailer's leading zero byte.
    e.assign(OS_ENTRY_BYTES, 0);
    e[0] = uint8_t(OS_ENTRY_BYTES);
    e[1] = uint8_t(OS_ENTRY_BYTES >> 8);
    e[2] = OS_AREA;
    for (uint32_t i = 0; i < ENTRY_NAME_BYTES; ++i) e[ENTRY_NAME_OFFSET + i] = OS_ENTRY_NAME[i];
    e[OS_ENTRY_BYTES - 2] = uint8_t(OS_ENTRY_BYTES);
    e[OS_ENTRY_BYTES - 1] = uint8_t(OS_ENTRY_BYTES >> 8);
    return image;
}

}  // namespace platform
