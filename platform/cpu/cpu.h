#pragma once
// Interrupt dispatch of the modelled processor. The vector table is the 1 KiB at
// 0000:0000 of device memory, 4-byte far addresses (offset word, then segment word),
// and nothing else: saving, replacing, chaining and restoring a vector is done on those
// bytes. Code that runs natively on the host (BIOS, DOS, the display service, the quiet
// handler, a program's frame handler) is given a far address in the reserved ROM segment
// NATIVE_ROM_SEG; a call through the table to such an address runs that code. An address
// that holds no handler is treated as a bare IRET, so a wild vector cannot crash the host.

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/cpu/registers.h"
#include "platform/memory/memory.h"

namespace platform {

constexpr uint16_t NATIVE_ROM_SEG = 0xF000;
constexpr uint8_t IRET_OPCODE = 0xCF;

using NativeHandler = std::function<void(Registers&)>;

class Cpu;

// Owns one native handler's address for its lifetime.
class NativeHandle {
  public:
    NativeHandle() = default;
    NativeHandle(Cpu* cpu, FarPtr address) : cpu_(cpu), address_(address) {}
    NativeHandle(NativeHandle&& other) noexcept { *this = std::move(other); }
    NativeHandle& operator=(NativeHandle&& other) noexcept;
    NativeHandle(const NativeHandle&) = delete;
    NativeHandle& operator=(const NativeHandle&) = delete;
    ~NativeHandle() { reset(); }

    FarPtr address() const { return address_; }
    explicit operator bool() const { return cpu_ != nullptr; }
    void reset();

  private:
    Cpu* cpu_ = nullptr;
    FarPtr address_{};
};

class Cpu {
  public:
    explicit Cpu(Memory& memory) : memory_(memory) {}
    Cpu(const Cpu&) = delete;
    Cpu& operator=(const Cpu&) = delete;

    // Gives the handler a far address in the ROM segment (with an IRET byte there).
    NativeHandle install_native(NativeHandler handler);
    void remove_native(FarPtr address);
    bool is_native(FarPtr address) const;

    FarPtr vector(uint8_t n) const { return FarPtr::from_dword(memory_.read32(4u * n)); }
    void set_vector(uint8_t n, FarPtr handler) { memory_.write32(4u * n, handler.to_dword()); }

    // INT n: the flags are pushed and the handler the table names is called.
    void interrupt(uint8_t n, Registers& regs) { call_handler(vector(n), regs); }
    // PUSHF; CALL FAR handler: how a chained handler calls the one it replaced.
    void call_handler(FarPtr handler, Registers& regs);
    // Executes the INT n instruction (CD n) that lies at `site` in device memory: the
    // handler sees CS:IP just after it. Code images that obtain values through software
    // interrupts run their sites this way. False, and nothing done, when the bytes there
    // are not an INT instruction.
    bool execute_int(FarPtr site, Registers& regs);

    // Calls that reached an address with no handler behind it (a fault of the caller).
    uint64_t stray_calls() const { return stray_calls_; }

  private:
    struct Slot {
        FarPtr address;
        NativeHandler handler;
    };
    const Slot* find(FarPtr address) const;

    Memory& memory_;
    std::vector<Slot> slots_;
    uint16_t next_offset_ = 0x0100;
    std::vector<uint16_t> free_offsets_;
    uint64_t stray_calls_ = 0;
};

}  // namespace platform
