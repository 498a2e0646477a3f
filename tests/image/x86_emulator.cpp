/*
 * Runs real-mode code on a private copy of an address space until it reaches a chosen address. The
 * constructor maps the copy into the emulator library and registers two callbacks, which find
 * their object again through the library's private pointer. During a run one callback checks CS:IP
 * before each instruction, while the other answers DOS calls or lets an interrupt go through the
 * vector table. Both report through shared state that run sets up beforehand and judges
 * afterwards. Memory and the log of DOS calls carry over from one run to the next.
 */
#include "x86_emulator.h"

#include <x86emu.h>

namespace image_test {

namespace {
constexpr uint8_t DOS_INT = 0x21;
constexpr uint8_t DOS_SET_VECTOR = 0x25;
constexpr uint8_t DOS_GET_VECTOR = 0x35;
// Far more than the stub or a service takes; a stray jump ends the run instead of
// looping for ever.
constexpr uint64_t INSTRUCTION_BOUND = 100000;

X86Emulator& of(x86emu_t* emu) {
    return *static_cast<X86Emulator*>(emu->_private);
}
}  // namespace

X86Emulator::X86Emulator(std::span<const uint8_t> address_space)
    : emu_(x86emu_new(X86EMU_PERM_RWX, 0)), memory_(address_space.begin(), address_space.end()) {
    // The copy is the emulator's memory, page by page; the emulator never owns it.
    for (uint32_t page = 0; page < memory_.size(); page += X86EMU_PAGE_SIZE)
        x86emu_set_page(emu_, page, memory_.data() + page);
    // The end address is inclusive, hence the minus 1. The valid flag marks the copied bytes as
    // initialised, so that they can be read and executed.
    x86emu_set_perm(emu_, 0, uint32_t(memory_.size() - 1), X86EMU_PERM_RWX | X86EMU_PERM_VALID);
    emu_->_private = this;
    x86emu_set_intr_handler(emu_, &X86Emulator::on_interrupt);
    x86emu_set_code_handler(emu_, &X86Emulator::before_instruction);
}

X86Emulator::~X86Emulator() {
    x86emu_done(emu_);
}

// Returning 1 tells the library that the interrupt has been dealt with; 0 lets it push the return
// frame and jump through the vector itself.
int X86Emulator::on_interrupt(x86emu_s* emu, uint8_t n, unsigned type) {
    X86Emulator& self = of(emu);
    // The low byte of type holds the kind of interrupt and the higher bits are flags, so they are
    // masked off.
    if ((type & 0xFF) != INTR_TYPE_SOFT) {
        self.failed_ = true;  // a fault: the code did something no device code does
        x86emu_stop(emu);
        return 1;
    }
    if (n != DOS_INT) {
        // Without this test an unset vector would send the code to 0000:0000, into the vector
        // table itself.
        if (self.vector(n).is_null()) {
            self.failed_ = true;
            x86emu_stop(emu);
            return 1;
        }
        return 0;  // through the vector table
    }
    const uint8_t ah = emu->x86.R_AH, al = emu->x86.R_AL;
    self.dos_calls_.emplace_back(ah, al);
    if (ah == DOS_GET_VECTOR) {
        const platform::FarPtr v = self.vector(al);
        emu->x86.R_BX = v.off;
        x86emu_set_seg_register(emu, emu->x86.R_ES_SEL, v.seg);
    } else if (ah == DOS_SET_VECTOR) {
        // A vector takes four bytes, offset first: for AL = 0x90 the offset goes to 0x240 and the
        // segment to 0x242.
        x86emu_write_word(emu, 4u * al, emu->x86.R_DX);
        x86emu_write_word(emu, 4u * al + 2, emu->x86.R_DS);
    } else {
        self.failed_ = true;
        x86emu_stop(emu);
    }
    return 1;
}

// A non-zero result ends the run before the instruction is executed, so the one at the stop
// address does not run.
int X86Emulator::before_instruction(x86emu_s* emu) {
    const X86Emulator& self = of(emu);
    return emu->x86.R_CS == self.stop_.seg && emu->x86.R_IP == self.stop_.off;
}

bool X86Emulator::run(const platform::Registers& r, platform::FarPtr stop) {
    x86emu_t* e = emu_;
    // Writing the full 32-bit registers also clears the upper halves left by an earlier run.
    e->x86.R_EAX = r.ax;
    e->x86.R_EBX = r.bx;
    e->x86.R_ECX = r.cx;
    e->x86.R_EDX = r.dx;
    e->x86.R_ESI = r.si;
    e->x86.R_EDI = r.di;
    e->x86.R_EBP = r.bp;
    e->x86.R_ESP = r.sp;
    e->x86.R_EIP = r.ip;
    e->x86.R_EFLG = r.flags;
    // The setter updates the cached segment base along with the selector; storing the selector
    // alone would leave addresses on the old base.
    x86emu_set_seg_register(e, e->x86.R_CS_SEL, r.cs);
    x86emu_set_seg_register(e, e->x86.R_DS_SEL, r.ds);
    x86emu_set_seg_register(e, e->x86.R_ES_SEL, r.es);
    x86emu_set_seg_register(e, e->x86.R_SS_SEL, r.ss);
    stop_ = stop;
    failed_ = false;
    // The library compares this limit with its running instruction count, so the bound is added to
    // the present count to give each run a full allowance.
    e->max_instr = e->x86.R_TSC + INSTRUCTION_BOUND;
    x86emu_run(e, X86EMU_RUN_MAX_INSTR);
    const platform::Registers now = registers();
    // The run also ends at the instruction bound or on a failure, so arrival at the stop address
    // is checked separately.
    return !failed_ && now.cs == stop.seg && now.ip == stop.off;
}

platform::Registers X86Emulator::registers() const {
    const x86emu_t* e = emu_;
    platform::Registers r;
    r.ax = e->x86.R_AX, r.bx = e->x86.R_BX, r.cx = e->x86.R_CX, r.dx = e->x86.R_DX;
    r.si = e->x86.R_SI, r.di = e->x86.R_DI, r.bp = e->x86.R_BP;
    r.ds = e->x86.R_DS, r.es = e->x86.R_ES, r.cs = e->x86.R_CS, r.ss = e->x86.R_SS;
    r.ip = e->x86.R_IP, r.sp = e->x86.R_SP;
    r.flags = uint16_t(e->x86.R_FLG);
    return r;
}

}  // namespace image_test
