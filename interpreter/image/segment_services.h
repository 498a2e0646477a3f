#pragma once
// The two services through which code that runs in place obtains segment values: INT
// 0x90 (segment load) and INT 0x91 (segment push), each followed in the code by one code
// byte. Both read the segment table of the stub whose segment they are given, read the
// code byte at the caller's return address CS:IP and resume the caller after it. They
// run natively with what the stub's x86 handlers do (rxe_stub_code.h):
//
//   segment load: bits 0-4 of the code byte index the table, bits 5-7 choose the
//   register that receives the entry: AX, BX, CX, DX, SI, DI, BP; 7 (a memory operand,
//   which further bytes would describe) is left out: nothing changes but IP, which
//   moves past the code byte only. The code byte is kept in the stub's memory.
//
//   segment push: the entry goes onto the caller's stack at SS:SP, SP two lower.
//
// No other register and no flag changes. Indexes 16 to 31 lie past the table's 16
// words, in the stub's code, and give what lies there, as on the device.

#include <cstdint>

#include "platform/cpu/registers.h"
#include "platform/memory/memory.h"

namespace interpreter {

void rxe_segment_load(platform::Memory& memory, uint16_t stub_segment, platform::Registers& r);
void rxe_segment_push(platform::Memory& memory, uint16_t stub_segment, platform::Registers& r);

}  // namespace interpreter
