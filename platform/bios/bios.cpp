/*
 * Sets up the interrupt vectors and BIOS data area a program expects, then answers its video,
 * display and timer interrupts with native handlers. The state programs can see, such as cursor,
 * ticks and keyboard queue, lives in the machine's memory, so their own writes to it count.
 * Contrast is kept twice, as a level in the LCD and as a byte in memory, and both are written
 * together. install() must run before the handler addresses are asked for or keystrokes are
 * pushed.
 */
#include "platform/bios/bios.h"

#include "platform/memory/device_map.h"

namespace platform {

namespace {
constexpr uint32_t CURSOR_COLUMN = linear(BIOS_DATA_SEG, BIOS_CURSOR_COLUMN_OFF);
constexpr uint32_t CURSOR_ROW = linear(BIOS_DATA_SEG, BIOS_CURSOR_ROW_OFF);
constexpr uint32_t CONTRAST = linear(BIOS_DATA_SEG, BIOS_CONTRAST_OFF);
constexpr uint32_t TICKS = linear(BIOS_DATA_SEG, BIOS_TICK_COUNT_OFF);
// With the byte formula 2 * level + 0x10, level 0x77 gives 0xFE, while 0x78 would give 0x100 and
// no longer fit.
constexpr uint8_t CONTRAST_MAX_LEVEL = 0x77;

// The OS's own reading of the contrast byte 2 * level + 0x10.
uint8_t level_from_byte(uint8_t byte) {
    // A byte below the base gives level 0 instead of wrapping, and the shift drops an odd low bit.
    return byte < CONTRAST_BYTE_BASE ? 0 : uint8_t((byte - CONTRAST_BYTE_BASE) >> 1);
}
}  // namespace

Bios::Bios(Memory& memory, Cpu& cpu, Lcd& lcd, const BiosSettings& settings)
    : memory_(memory), cpu_(cpu), lcd_(lcd), settings_(settings) {}

void Bios::install() {
    unused_ = cpu_.install_native([](Registers&) {});
    quiet_ = cpu_.install_native([](Registers&) {});
    frame_default_ = cpu_.install_native([](Registers&) {});
    // These handlers capture this, so the Bios object must stay in place for as long as the CPU
    // can call them.
    video_ = cpu_.install_native([this](Registers& r) { video(r); });
    display_ = cpu_.install_native([this](Registers& r) { display_service(r); });
    timer_ = cpu_.install_native([this](Registers& r) { timer_tick(r); });

    // Every vector first gets a handler that does nothing, so an interrupt no one has claimed
    // simply returns. The specific vectors must come after this loop, or it would overwrite them.
    for (int n = 0; n < 256; ++n) cpu_.set_vector(uint8_t(n), unused_.address());
    cpu_.set_vector(VECTOR_QUIET, quiet_.address());
    cpu_.set_vector(VECTOR_FRAME_A, frame_default_.address());
    cpu_.set_vector(VECTOR_FRAME_OTHER, frame_default_.address());
    cpu_.set_vector(VECTOR_VIDEO, video_.address());
    cpu_.set_vector(VECTOR_DISPLAY_SERVICE, display_.address());
    cpu_.set_vector(VECTOR_TIMER, timer_.address());

    memory_.write8(linear(ROM_MODEL_SEG, ROM_MODEL_OFF), settings_.rom_model_byte);
    memory_.write8(CONTRAST, settings_.contrast_byte);
    lcd_.set_contrast_level(level_from_byte(settings_.contrast_byte));
    memory_.write8(CURSOR_COLUMN, 0);
    memory_.write8(CURSOR_ROW, 0);
    // Head and tail are offsets from BIOS_DATA, not linear addresses; setting them equal makes the
    // queue empty.
    memory_.write16(BIOS_KBD_HEAD, uint16_t(BIOS_KBD_BUFFER - BIOS_DATA));
    memory_.write16(BIOS_KBD_TAIL, uint16_t(BIOS_KBD_BUFFER - BIOS_DATA));
}

void Bios::load_system_font(std::span<const uint8_t, SYSTEM_FONT_BYTES> glyphs) {
    memory_.write_block(linear(SYSTEM_FONT_SEG, 0), glyphs);
}

// The model byte is read from memory on each call, so the answer follows a program that changes
// it.
uint8_t Bios::frame_vector() const {
    return memory_.read8(linear(ROM_MODEL_SEG, ROM_MODEL_OFF)) == ROM_MODEL_A ? VECTOR_FRAME_A
                                                                              : VECTOR_FRAME_OTHER;
}

bool Bios::keyboard_buffer_empty() const {
    return memory_.read16(BIOS_KBD_HEAD) == memory_.read16(BIOS_KBD_TAIL);
}

void Bios::push_keystroke(uint16_t key) {
    const uint16_t start = uint16_t(BIOS_KBD_BUFFER - BIOS_DATA);
    const uint16_t end = uint16_t(BIOS_KBD_BUFFER_END - BIOS_DATA);
    uint16_t tail = memory_.read16(BIOS_KBD_TAIL);
    // Programs can write the tail too; one outside the buffer is put back to its start, so the key
    // cannot land on other data.
    if (tail < start || tail >= end) tail = start;
    uint16_t next = uint16_t(tail + 2);
    if (next == end) next = start;
    // One slot always stays free, because a tail that caught up with the head would read as empty.
    if (next == memory_.read16(BIOS_KBD_HEAD)) return;  // full: the keystroke is lost
    memory_.write16(BIOS_DATA + tail, key);
    memory_.write16(BIOS_KBD_TAIL, next);
}

void Bios::video(Registers& r) {
    switch (r.ah()) {
        case 0x02:  // set cursor position: BH page, DH row, DL column
            if (r.bh() == 0) {
                memory_.write8(CURSOR_COLUMN, r.dl());
                memory_.write8(CURSOR_ROW, r.dh());
            }
            break;
        case 0x03:  // get cursor position
            r.set_dl(memory_.read8(CURSOR_COLUMN));
            r.set_dh(memory_.read8(CURSOR_ROW));
            r.cx = 0x0607;
            break;
        default:
            break;
    }
}

void Bios::display_service(Registers& r) {
    if (r.ah() != DISPLAY_SET_CONTRAST) return;
    // AH = 0x22: contrast. BL = 0 with AL = 2 * level + 0x10 sets the level; BL = 0 with
    // AL = 1 steps it up, BL = 1 steps it down. The OS keeps the byte at 0040:00E5 in step.
    uint8_t level = lcd_.contrast_level();
    if (r.bl() == 1) {
        if (level > 0) --level;
    } else if (r.bl() == 0 && r.al() == 0x01) {
        if (level < CONTRAST_MAX_LEVEL) ++level;
    } else if (r.bl() == 0) {
        level = level_from_byte(r.al());
    } else {
        return;
    }
    lcd_.set_contrast_level(level);
    memory_.write8(CONTRAST, contrast_byte(level));
}

void Bios::timer_tick(Registers& r) {
    memory_.write32(TICKS, memory_.read32(TICKS) + 1);
    // The hook works on a copy, so register changes made by a program's tick handler do not reach
    // the interrupted code through r. The count is already raised when it runs.
    Registers hook = r;
    cpu_.interrupt(VECTOR_USER_TICK, hook);
}

}  // namespace platform
