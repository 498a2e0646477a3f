#include "interpreter/host/work_file.h"

#include "platform/store/store_image.h"

namespace interpreter {

namespace {
// An entry: size word, area byte, eight name bytes; at its end a 0 byte and the size again.
constexpr uint32_t ENTRY_AREA_OFF = 2;
constexpr uint32_t ENTRY_NAME_BYTES = 8;
constexpr uint32_t ENTRY_TRAILER_BYTES = 3;
constexpr uint32_t WORK_FILE_MIN_SIZE =
    devlib::WORK_FILE_BUFFERS_END - devlib::WORK_FILE_ENTRY + ENTRY_TRAILER_BYTES;
static_assert(WORK_FILE_MIN_SIZE <= devlib::WORK_FILE_SIZE);
// "  DIZURO" fills the eight name bytes; no terminator follows it.
static_assert(sizeof devlib::WORK_FILE_NAME - 1 == ENTRY_NAME_BYTES);

// Where the OS's area table says the file area begins.
uint32_t file_area_start(const platform::Memory& memory) {
    const auto table_segment =
        uint16_t(memory.read16(platform::STORE_TABLE_WORD) + platform::STORE_TABLE_BIAS);
    platform::StoreTable table;
    memory.read_block(platform::linear(table_segment, 0), table);
    return platform::table_address(table, platform::FILE_AREA);
}

bool work_file_name_there(const platform::Memory& memory) {
    for (uint32_t i = 0; i < ENTRY_NAME_BYTES; ++i)
        if (memory.read8(devlib::WORK_FILE_NAME_LINEAR + i) != uint8_t(devlib::WORK_FILE_NAME[i]))
            return false;
    return true;
}
}  // namespace

bool work_file_in_place(const platform::Memory& memory) {
    const uint32_t entry = devlib::WORK_FILE_ENTRY;
    // Only the file area's first entry is surely an entry: elsewhere the same bytes
    // could be another entry's data.
    if (file_area_start(memory) != entry) return false;
    const uint16_t size = memory.read16(entry);
    if (size < WORK_FILE_MIN_SIZE) return false;
    return memory.read8(entry + ENTRY_AREA_OFF) == platform::FILE_AREA &&
           work_file_name_there(memory) && memory.read8(entry + size - ENTRY_TRAILER_BYTES) == 0 &&
           memory.read16(entry + size - 2) == size;
}

void place_work_buffers(Host& host) {
    host.work_file_in_place = work_file_in_place(host.mem());
    if (host.work_file_in_place) {
        host.plane_saves.buffers = {platform::FarPtr{devlib::SAVE_BUFFER0_SEG, 0},
                                    platform::FarPtr{devlib::SAVE_BUFFER1_SEG, 0},
                                    platform::FarPtr{devlib::SAVE_BUFFER2_SEG, 0}};
        host.plane_saves.own = nullptr;
    } else {
        host.plane_saves.buffers = {};
        host.plane_saves.own = &host.own_save_buffers;
    }
}

}  // namespace interpreter
