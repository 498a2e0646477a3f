#pragma once
// What every device routine is handed: the bus it reaches the device through (memory,
// ports, the vector table, BIOS and DOS by their interrupts) and the calling program's
// own mode state. Each program owns one ModeState, as each has its own data segment.

#include <cstdint>

#include "platform/cpu/cpu.h"
#include "platform/machine/program_bus.h"

namespace devlib {

struct ModeState {
    uint8_t mono = 1;            // 1 in mono mode, 0 in grey mode
    uint8_t first_call = 1;      // cleared by the first scr_setmode
    uint8_t current_mode = 0;    // argument of the last scr_setmode that changed the mode
    uint8_t saved_contrast = 0;  // level read at the first scr_setmode
    uint16_t frame_vector = 0;   // 2 or 0x53, fixed at the first scr_setmode
    platform::FarPtr previous_handler{};
    uint16_t frame_toggle = 0;  // 0 or 0x800, changed only by the frame handler
    // The program's frame handler, at its own address in the ROM segment.
    platform::NativeHandle frame_isr;
    // A program whose code runs in place has no data segment fixed in its code: its
    // frame handler loads it through the software interrupt at this site of its code
    // image, as its first step. 0:0 for a program whose data segment is fixed.
    platform::FarPtr data_segment_site{};
};

struct Device {
    platform::ProgramBus bus;
    ModeState& mode;

    platform::Memory& mem() const { return bus.memory(); }
};

}  // namespace devlib
