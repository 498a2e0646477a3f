/*
 * Carries out the segment-load and segment-push services on the caller's registers. Both first
 * take the code byte at CS:IP, which also moves IP past it, then look up the stub's segment table
 * in device memory. The table is read afresh on each call, so a changed entry takes effect at
 * once.
 */
#include "interpreter/image/segment_services.h"

#include "interpreter/image/rxe_layout.h"

namespace interpreter {

namespace {
// Takes the code byte after the caller's INT and moves the return address past it.
uint8_t take_code_byte(platform::Memory& memory, platform::Registers& r) {
    const uint8_t c = memory.read8(platform::linear(r.cs, r.ip));
    r.ip = uint16_t(r.ip + 1);
    return c;
}

uint16_t table_entry(platform::Memory& memory, uint16_t stub_segment, uint8_t code) {
    // Code byte 0x65 has index 5, so the word at 0x16 + 10 = 0x20 is read; its upper bits, 3,
    // choose DX in a load.
    const auto offset = uint16_t(STUB_SEGMENT_TABLE_OFF + 2 * (code & SEGMENT_INDEX_MASK));
    return memory.read16(platform::linear(stub_segment, offset));
}

// The registers of destinations 0..6, in the order of the code byte's bits 5-7.
constexpr uint16_t platform::Registers::*DESTINATIONS[] = {
    &platform::Registers::ax, &platform::Registers::bx, &platform::Registers::cx,
    &platform::Registers::dx, &platform::Registers::si, &platform::Registers::di,
    &platform::Registers::bp,
};
constexpr unsigned MEMORY_OPERAND = 7;
}  // namespace

void rxe_segment_load(platform::Memory& memory, uint16_t stub_segment, platform::Registers& r) {
    const uint8_t c = take_code_byte(memory, r);
    memory.write8(platform::linear(stub_segment, STUB_CODE_BYTE_OFF), c);
    const unsigned destination = c >> SEGMENT_DESTINATION_SHIFT;
    // Must come before the lookup below, as DESTINATIONS has no element 7.
    if (destination == MEMORY_OPERAND) return;
    r.*DESTINATIONS[destination] = table_entry(memory, stub_segment, c);
}

void rxe_segment_push(platform::Memory& memory, uint16_t stub_segment, platform::Registers& r) {
    const uint8_t c = take_code_byte(memory, r);
    // SP wraps within 16 bits: from 0 it goes to 0xFFFE. Bits 5-7 of the code byte play no part in
    // a push.
    r.sp = uint16_t(r.sp - 2);
    memory.write16(platform::linear(r.ss, r.sp), table_entry(memory, stub_segment, c));
}

}  // namespace interpreter
