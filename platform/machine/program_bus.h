#pragma once
// What a running program reaches of the machine: the processor's view of it. Memory,
// the port bus, software interrupts and the vector table, native handlers at addresses
// of the ROM segment, halting and spending virtual time, and what DOS handed the program
// when it started. Nothing else: no LCD object, no store object, no clock to set, so a
// program can only do to the device what the device's own code could.
//
// The bus is a handle of a few pointers, copied freely; it is valid while its machine
// lives. Memory, ports and interrupts go straight to the parts (no virtual call), as
// device routines use them in their inner loops.

#include <cstdint>
#include <optional>

#include "platform/bus/port_bus.h"
#include "platform/cpu/cpu.h"
#include "platform/dos/exe_loader.h"
#include "platform/memory/memory.h"

namespace platform {

class Machine;
class Lcd;

// Sees virtual time move, before the front end does (a profiler of the running program).
class TimeWatch {
  public:
    virtual ~TimeWatch() = default;
    virtual void on_time(uint64_t now_ns) = 0;
};

class ProgramBus {
  public:
    // The machine's bus; implicit, so code handed a machine can hand on its bus.
    ProgramBus(Machine& machine);  // NOLINT(google-explicit-constructor)

    Memory& memory() const { return *memory_; }

    uint8_t in8(uint16_t port) const { return ports_->in8(port); }
    uint16_t in16(uint16_t port) const { return ports_->in16(port); }
    void out8(uint16_t port, uint8_t v) const { ports_->out8(port, v); }
    void out16(uint16_t port, uint16_t v) const { ports_->out16(port, v); }

    // INT n through the vector table.
    void interrupt(uint8_t n, Registers& regs) const { cpu_->interrupt(n, regs); }
    // PUSHF; CALL FAR handler: how a chained handler calls the one it replaced.
    void call_handler(FarPtr handler, Registers& regs) const { cpu_->call_handler(handler, regs); }
    // The INT instruction at `site` of device memory (see Cpu::execute_int).
    bool execute_int(FarPtr site, Registers& regs) const { return cpu_->execute_int(site, regs); }
    // The vector table's entries, as bytes of memory.
    FarPtr vector(uint8_t n) const { return cpu_->vector(n); }
    void set_vector(uint8_t n, FarPtr handler) const { cpu_->set_vector(n, handler); }
    // Native code at a far address of the ROM segment, for a program's own handlers.
    NativeHandle install_native(NativeHandler handler) const {
        return cpu_->install_native(std::move(handler));
    }

    // HLT: waits for the next interrupt and delivers it.
    void hlt() const;
    // Running code reports the virtual time its work took.
    void spend(uint64_t ns) const;
    // Virtual time one interpreted instruction takes on the device.
    uint64_t instruction_ns() const;
    // The program's way out begins (the front end keeps the last picture it showed).
    void exit_path_begins() const;
    // What DOS handed the program when exec loaded it from a file with a load module.
    const std::optional<ProcessStart>& process_start() const;

    // A watch of the running program's time, for diagnostics: it sees each step of
    // virtual time before the front end, and reads the time; null removes it.
    TimeWatch* time_watch() const;
    void set_time_watch(TimeWatch* watch) const;
    uint64_t now_ns() const;
    // What the LCD controller shows, read-only, for the host's debugger and its pictures
    // of the display. Device code cannot read this back on the device and must not use it.
    const Lcd& lcd_for_tools() const;

  private:
    Machine* machine_;
    Memory* memory_;
    PortBus* ports_;
    Cpu* cpu_;
};

}  // namespace platform
