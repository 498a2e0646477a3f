#pragma once
// A real-mode x86 processor from the distribution's emulator library, over a copy of a
// machine's address space, so that code bytes can be run as a device would run them.
// Interrupt 0x21 is a DOS of the test's own with functions 0x35 (get vector) and 0x25
// (set vector) on the emulated vector table; every other software interrupt goes
// through that table, as on the device.

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "platform/cpu/registers.h"
#include "platform/memory/far_ptr.h"

struct x86emu_s;

namespace image_test {

class X86Emulator {
  public:
    explicit X86Emulator(std::span<const uint8_t> address_space);
    ~X86Emulator();
    X86Emulator(const X86Emulator&) = delete;
    X86Emulator& operator=(const X86Emulator&) = delete;

    // Runs from r until CS:IP is stop, then gives the registers; false when it did not
    // get there within a generous number of instructions, or when the code met an
    // interrupt whose vector is not set or a DOS function the test does not provide.
    bool run(const platform::Registers& r, platform::FarPtr stop);
    platform::Registers registers() const;

    std::span<uint8_t> memory() { return memory_; }
    uint16_t word(uint32_t linear) const {
        return uint16_t(memory_[linear] | (memory_[linear + 1] << 8));
    }
    platform::FarPtr vector(uint8_t n) const {
        return platform::FarPtr{word(4u * n + 2), word(4u * n)};
    }

    // The DOS calls made so far: AH and AL of each.
    const std::vector<std::pair<uint8_t, uint8_t>>& dos_calls() const { return dos_calls_; }

  private:
    static int on_interrupt(x86emu_s* emu, uint8_t n, unsigned type);
    static int before_instruction(x86emu_s* emu);

    x86emu_s* emu_;
    std::vector<uint8_t> memory_;
    platform::FarPtr stop_{};
    bool failed_ = false;
    std::vector<std::pair<uint8_t, uint8_t>> dos_calls_;
};

}  // namespace image_test
