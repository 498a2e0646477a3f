/*
 * Does natively what the loader stub and the first two start-up instructions do. rxe_stub_entry
 * installs the two segment services, hooks their interrupts through DOS and returns the registers
 * for the code entry. rxe_start_up takes those registers and must come second, because its INT
 * reaches the segment-load service only through the hooked vector.
 */
#include "interpreter/image/rxe_stub.h"

#include "interpreter/image/rxe_layout.h"
#include "interpreter/image/segment_services.h"
#include "platform/memory/device_map.h"

namespace interpreter {

namespace {
constexpr uint8_t DOS_SET_VECTOR = 0x25;
constexpr uint8_t DOS_GET_VECTOR = 0x35;

// Keeps vector n in the stub's cell and points it at the handler, through DOS.
void hook(platform::ProgramBus bus, platform::Registers& r, uint16_t stub_segment, uint8_t n,
          platform::FarPtr handler, uint16_t cell) {
    r.set_ah(DOS_GET_VECTOR);
    r.set_al(n);
    bus.interrupt(platform::VECTOR_DOS, r);
    platform::Memory& memory = bus.memory();
    memory.write16(platform::linear(stub_segment, cell), r.bx);
    memory.write16(platform::linear(stub_segment, uint16_t(cell + 2)), r.es);
    r.set_ah(DOS_SET_VECTOR);
    // DS:DX carries the new vector, so DS no longer names the stub; the cell writes above use
    // stub_segment instead.
    r.ds = handler.seg;
    r.dx = handler.off;
    bus.interrupt(platform::VECTOR_DOS, r);
}
}  // namespace

platform::Registers rxe_stub_entry(platform::ProgramBus bus, const platform::ProcessStart& start,
                                   RxeStub& stub) {
    const platform::Registers& dos = start.entry;
    const uint16_t segment = dos.cs;
    platform::Memory& memory = bus.memory();
    stub.segment = segment;
    // Both handlers hold a reference to the machine's memory, which must outlive them, and their
    // own copy of the segment.
    stub.segment_load = bus.install_native(
        [&memory, segment](platform::Registers& r) { rxe_segment_load(memory, segment, r); });
    stub.segment_push = bus.install_native(
        [&memory, segment](platform::Registers& r) { rxe_segment_push(memory, segment, r); });

    platform::Registers r = dos;
    r.ds = segment;
    const uint8_t first = memory.read8(platform::linear(segment, STUB_SERVICE_INT_OFF));
    hook(bus, r, segment, first, stub.segment_load.address(), STUB_OLD_LOAD_VECTOR_OFF);
    hook(bus, r, segment, uint8_t(first + 1), stub.segment_push.address(),
         STUB_OLD_PUSH_VECTOR_OFF);

    // The hooks overwrote AX, BX, DS and ES; DX is not put back, as in the x86 stub.
    r.ax = dos.ax;
    r.bx = dos.bx;
    r.ds = dos.ds;
    r.es = dos.es;
    r.cs = memory.read16(platform::linear(segment, STUB_ENTRY_SEGMENT_OFF));
    r.ip = memory.read16(platform::linear(segment, STUB_ENTRY_OFFSET_OFF));
    return r;
}

uint16_t rxe_start_up(platform::ProgramBus bus, platform::Registers code_entry) {
    platform::Registers r = code_entry;
    // Code byte 0 at this site means table entry 0 into AX. The MOV DS, AX that follows in the
    // image is done by the assignment below.
    bus.execute_int(platform::FarPtr{r.cs, r.ip}, r);
    r.ds = r.ax;
    return r.ds;
}

}  // namespace interpreter
