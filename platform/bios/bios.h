#pragma once
// The BIOS as programs see it: default interrupt vectors, the data area (cursor,
// contrast, timer ticks, keyboard buffer), the ROM model byte, the system font, and the
// services int 0x10 (video: cursor), int 0x08 (timer tick, chaining to int 0x1C) and
// int 0x7C (display service: AH = 0x22 sets or steps the LCD contrast).

#include <cstdint>
#include <span>

#include "platform/cpu/cpu.h"
#include "platform/layout/bios.h"
#include "platform/lcd/lcd.h"
#include "platform/memory/memory.h"

namespace platform {

constexpr uint32_t SYSTEM_FONT_BYTES = 256 * 8;

struct BiosSettings {
    uint8_t rom_model_byte = ROM_MODEL_A;
    // The contrast byte the OS leaves at 0040:00E5 (2 * level + 0x10; 0x28 is level 11 read back).
    uint8_t contrast_byte = 0x28;
};

class Bios {
  public:
    Bios(Memory& memory, Cpu& cpu, Lcd& lcd, const BiosSettings& settings);

    // Fills the vector table and the data area; called when the machine starts.
    void install();
    void load_system_font(std::span<const uint8_t, SYSTEM_FONT_BYTES> glyphs);

    FarPtr quiet_handler() const { return quiet_.address(); }
    FarPtr frame_default_handler() const { return frame_default_.address(); }
    uint8_t frame_vector() const;

    // The OS keyboard buffer holds nothing when head equals tail.
    bool keyboard_buffer_empty() const;
    void push_keystroke(uint16_t key);

  private:
    void video(Registers& r);
    void display_service(Registers& r);
    void timer_tick(Registers& r);

    Memory& memory_;
    Cpu& cpu_;
    Lcd& lcd_;
    BiosSettings settings_;
    NativeHandle unused_;
    NativeHandle quiet_;
    NativeHandle frame_default_;
    NativeHandle video_;
    NativeHandle display_;
    NativeHandle timer_;
};

}  // namespace platform
