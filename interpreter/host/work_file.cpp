#include "interpreter/host/work_file.h"

namespace interpreter {

namespace {
// Bytes an entry carries after its data.
constexpr uint32_t ENTRY_TRAILER_BYTES = 3;
constexpr uint32_t WORK_FILE_MIN_SIZE =
    devlib::WORK_FILE_BUFFERS_END - devlib::WORK_FILE_ENTRY + ENTRY_TRAILER_BYTES;
static_assert(WORK_FILE_MIN_SIZE <= devlib::WORK_FILE_SIZE);
}  // namespace

bool work_file_in_place(const platform::Memory& memory) {
    const bool letters = memory.read8(devlib::WORK_FILE_CHECK_LINEAR) ==
                             uint8_t(devlib::WORK_FILE_CHECK_LETTERS[0]) &&
                         memory.read8(devlib::WORK_FILE_CHECK_LINEAR + 1) ==
                             uint8_t(devlib::WORK_FILE_CHECK_LETTERS[1]);
    const uint16_t size = memory.read16(devlib::WORK_FILE_ENTRY);
    return letters && size >= WORK_FILE_MIN_SIZE;
}

void place_work_buffers(Host& host) {
    host.work_file_in_place = work_file_in_place(host.mem());
    if (host.work_file_in_place) {
        host.mode.save_buffers = {platform::FarPtr{devlib::SAVE_BUFFER0_SEG, 0},
                                  platform::FarPtr{devlib::SAVE_BUFFER1_SEG, 0},
                                  platform::FarPtr{devlib::SAVE_BUFFER2_SEG, 0}};
        host.mode.own_save_buffers = nullptr;
    } else {
        host.mode.save_buffers = {};
        host.mode.own_save_buffers = &host.own_save_buffers;
    }
}

}  // namespace interpreter
