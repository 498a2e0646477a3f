// Mono and grey mode, and the frame interrupt that makes grey mode's planes blend.
//
// The frame vector's entry is replaced by two word writes. The machine delivers
// interrupts only when a program halts or reports time spent, never between two
// writes of running code, so the frame interrupt always sees the old entry or the new
// one, never half of each.

#include "devlib/screen.h"
#include "platform/memory/device_map.h"

namespace devlib {

namespace {

constexpr uint32_t ROM_MODEL_BYTE =
    platform::linear(platform::ROM_MODEL_SEG, platform::ROM_MODEL_OFF);
constexpr uint32_t GREY_PAGES_BYTES = 6 * PAGE_BYTES;

bool rom_model_is_a(Device& d) {
    return d.mem().read8(ROM_MODEL_BYTE) == ROM_MODEL_A;
}

// The handler's far address is the program's own, made once and kept in its mode state.
platform::FarPtr frame_isr_address(Device& d) {
    if (!d.mode.frame_isr) {
        const platform::ProgramBus bus = d.bus;
        ModeState* mode = &d.mode;
        d.mode.frame_isr = bus.install_native([bus, mode](platform::Registers& r) {
            Device own{bus, *mode};
            scr_frame_isr(own, r);
        });
    }
    return d.mode.frame_isr.address();
}

uint8_t enter_grey(Device& d) {
    const auto vector = uint8_t(d.mode.frame_vector);
    d.mode.previous_handler = d.bus.vector(vector);
    d.bus.set_vector(vector, frame_isr_address(d));
    d.bus.out8(LCD_LAYOUT_PORT, LCD_LAYOUT_GREY);
    d.bus.out8(LCD_MODE_PORT, LCD_MODE_GREY);
    d.mem().fill(SCREEN_LINEAR, GREY_PAGES_BYTES, 0);
    return rom_model_is_a(d) ? GREY_CONTRAST_A : GREY_CONTRAST_OTHER;
}

uint8_t leave_grey(Device& d) {
    d.bus.set_vector(uint8_t(d.mode.frame_vector), d.mode.previous_handler);
    d.bus.out8(LCD_LAYOUT_PORT, LCD_LAYOUT_MONO);
    d.bus.out8(LCD_MODE_PORT, LCD_MODE_MONO);
    d.mem().fill(SCREEN_LINEAR, PAGE_BYTES, 0);
    d.bus.out16(LCD_ADDRESS_PORT, LCD_PAGE0_ADDRESS);
    d.bus.out8(LCD_LATCH_PORT, LCD_LATCH);
    return d.mode.saved_contrast;
}

}  // namespace

void scr_setmode(Device& d, uint8_t grey) {
    ModeState& m = d.mode;
    m.mono = grey == 0 ? 1 : 0;
    if (m.first_call) {
        m.saved_contrast = scr_getcontrast(d);
        m.frame_vector =
            rom_model_is_a(d) ? platform::VECTOR_FRAME_A : platform::VECTOR_FRAME_OTHER;
        m.first_call = 0;
    }
    if (grey == m.current_mode) return;
    const uint8_t level = grey ? enter_grey(d) : leave_grey(d);
    scr_setcontrast(d, level);
    m.current_mode = grey;
}

void scr_frame_isr(Device& d, platform::Registers& regs) {
    if (d.mode.data_segment_site.linear() != 0) {
        platform::Registers own = regs;  // the registers it saved; the interrupted code's stay
        d.bus.execute_int(d.mode.data_segment_site, own);
    }
    const uint16_t t = d.mode.frame_toggle;
    d.mode.frame_toggle = uint16_t(t ^ FRAME_TOGGLE_STEP);
    d.bus.out16(LCD_ADDRESS_PORT, uint16_t(LCD_PAGE0_ADDRESS + t));
    d.bus.out8(LCD_LATCH_PORT, LCD_LATCH);
    // A vector left behind by a program that ended in grey mode may name the very address
    // this handler was given again; chaining to it would never end.
    if (d.mode.previous_handler.linear() == d.mode.frame_isr.address().linear()) return;
    platform::Registers interrupted = regs;  // the chained handler may change them; ours stay
    d.bus.call_handler(d.mode.previous_handler, interrupted);
}

}  // namespace devlib
