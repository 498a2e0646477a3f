#pragma once
// The loader stub as the machine runs it, natively, when DOS has loaded the load module
// of VALDRUNE.EXE: with DS = the stub's segment it reads the vector of the first service
// interrupt (header byte 0x0A, 0x90) through DOS function 0x35 into its cell, sets it
// to the segment-load service through function 0x25, does the same for the next
// interrupt (0x91) and the segment-push service, and jumps to the code entry of its
// header (0x4063:0016) with AX, BX, DS and ES as DOS set them. The checksum of the code
// image is not verified. Nothing restores the two vectors: the services live as long as
// the stub's memory, the whole run.

#include <cstdint>

#include "platform/cpu/cpu.h"
#include "platform/machine/program_bus.h"

namespace interpreter {

struct RxeStub {
    uint16_t segment = 0;  // the load segment: header, segment table, cells
    platform::NativeHandle segment_load;
    platform::NativeHandle segment_push;
};

// Returns the registers the code entry receives (CS:IP from the stub header).
platform::Registers rxe_stub_entry(platform::ProgramBus bus, const platform::ProcessStart& start,
                                   RxeStub& stub);

// The run-time start-up's first two instructions at the code entry: the segment load at
// its site (INT 0x90, code byte 0), then MOV DS, AX. Returns the data segment.
uint16_t rxe_start_up(platform::ProgramBus bus, platform::Registers code_entry);

}  // namespace interpreter
