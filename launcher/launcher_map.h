#pragma once
// The launcher's own names and sizes for what it leaves in the store and in memory.
// The hand-off memory both programs share is devlib/handoff_map.h.

#include <array>
#include <cstdint>

#include "devlib/handoff_map.h"
#include "devlib/screen_map.h"
#include "platform/memory/device_map.h"
#include "platform/memory/far_ptr.h"

namespace launcher {

using devlib::PICTURE_SLOT_COUNT;
using devlib::SAVE_SLOT_COUNT;
using devlib::WORK_FILE_NAME;
using devlib::WORK_FILE_SIZE;

// A save slot: 1024 data bytes, 256 little-endian floats.
constexpr uint16_t SAVE_SLOT_SIZE = 1048;
constexpr uint32_t SAVE_SLOT_NUMBERS = 256;

// "~RARIVI1".."~RARIVI3" for s = 0..2.
constexpr std::array<char, 9> save_slot_name(int s) {
    return {'~', 'R', 'A', 'R', 'I', 'V', 'I', char('1' + s), 0};
}

// "PICT1".."PICT20" for k = 0..19: the number without a leading zero.
constexpr std::array<char, 7> picture_name(int k) {
    const int n = k + 1;
    if (n < 10) return {'P', 'I', 'C', 'T', char('0' + n), 0, 0};
    return {'P', 'I', 'C', 'T', char('0' + n / 10), char('0' + n % 10), 0};
}

// The memory both programs write at fixed addresses, from the interpreter's first save
// buffer to the end of its console buffer; the font area lies inside.
constexpr uint32_t FIXED_BUFFERS_START = platform::linear(devlib::SAVE_BUFFER0_SEG, 0);
constexpr uint32_t FIXED_BUFFERS_END = devlib::WORK_FILE_BUFFERS_END;

// Where the runtime's exec puts the path, parameter block and command tail for DOS: the
// start of the memory DOS gave the launcher, after its program segment prefix, borrowed
// for the call and put back after it (devlib/dos_calls.h).
constexpr platform::FarPtr EXEC_SCRATCH{uint16_t(platform::DOS_PROGRAM_SEG + 0x10), 0};

// The interpreter, looked for in the root of the launcher's own drive.
constexpr char INTERPRETER_PATH[20] = "X:\\VALDRUNE.EXE";

}  // namespace launcher
