#pragma once
// The code image of VALDRUNE.EXE. The interpreter runs natively on the machine, so the
// image holds no x86 code of its own; it is a fixed pattern that keeps what the system
// relies on at its places:
//
//   code offset  bytes                    what
//   0x0000       "VALDRUNE runs natively"  a tag (22 bytes) for whoever reads a dump
//   0x0016       CD 90 00 8E D8           the run-time start-up, where the stub jumps:
//                                         INT 0x90 code 0 (AX := data segment), MOV DS, AX
//   0x0040       CD 90 00 8E D8           the grey-mode frame handler's entry, the same
//   0xF92E       a balancing word         makes the image sum to the stored checksum
//                                         0xD928 in its plain form (below)
//   elsewhere    CC                       INT 3: a jump into the image stops at once
//
// The plain form is the image before its two data-segment loads were turned into
// segment-load services: each site reads B8 93 0F (MOV AX, 0x0F93, the paragraph at
// which the data segment follows the code in an ordinary executable). The shipped image
// therefore sums to 0xD334, not to the stored 0xD928; the stub does not check it.

#include <cstdint>
#include <vector>

namespace interpreter {

constexpr uint8_t RXE_CODE_FILL = 0xCC;
constexpr uint32_t RXE_BALANCE_OFFSET = 0xF92E;

// RXE_CODE_BYTES bytes, as they lie at code offset 0 onwards.
std::vector<uint8_t> rxe_code_image();

}  // namespace interpreter
