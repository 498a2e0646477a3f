#pragma once
// The virtual handheld: memory, ports, interrupts, virtual time, the LCD, the key
// matrix, the seed ports, BIOS and DOS, and the processes that run on them.
//
// Interrupts are delivered only when a program halts (hlt) or reports work done
// (spend), never between two memory writes of running code. Replacing an interrupt
// vector, two words written one after the other, is therefore atomic to the frame
// interrupt without any masking.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/bios/bios.h"
#include "platform/bus/port_bus.h"
#include "platform/clock/clock.h"
#include "platform/cpu/cpu.h"
#include "platform/dos/console.h"
#include "platform/dos/dos.h"
#include "platform/dos/exe_loader.h"
#include "platform/keypad/keypad.h"
#include "platform/lcd/lcd.h"
#include "platform/machine/program.h"
#include "platform/machine/program_bus.h"
#include "platform/memory/memory.h"
#include "platform/seed/seed_ports.h"
#include "platform/store/file_store.h"

namespace platform {

struct MachineSettings {
    ClockSettings clock;
    BiosSettings bios;
    // Bytes the seed ports return; none: different from run to run.
    std::optional<std::array<uint8_t, 3>> seed;
    // Virtual time at which a run is stopped with RunTimeout; 0: never.
    uint64_t deadline_ns = 0;
    // Virtual time one interpreted instruction takes on the device.
    uint64_t instruction_ns = 10'000;
    DriveMap drives;
    // Where console bytes are mirrored; empty: the host's standard output.
    ConsoleSink console_sink;
    // The store image the file store is loaded from and written back to when the
    // process ends; empty: a freshly formatted store that is not kept.
    std::filesystem::path store_image;
};

// The front end (window, terminal, or nothing) sees virtual time move here, and may
// pace it to real time, draw the LCD and feed host keys into the matrix.
class FrontEnd {
  public:
    virtual ~FrontEnd() = default;
    virtual void on_time(class Machine& machine) = 0;
    // The running program's exit path begins (see Machine::exit_path_begins).
    virtual void on_exit_path(class Machine&) {}
};

class Machine {
  public:
    explicit Machine(MachineSettings settings = {});
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    const MachineSettings& settings() const { return settings_; }
    Memory& memory() { return memory_; }
    const Memory& memory() const { return memory_; }
    PortBus& ports() { return ports_; }
    Cpu& cpu() { return cpu_; }
    Clock& clock() { return clock_; }
    const Clock& clock() const { return clock_; }
    Keypad& keypad() { return keypad_; }
    SeedPorts& seed_ports() { return seed_; }
    Lcd& lcd() { return lcd_; }
    const Lcd& lcd() const { return lcd_; }
    Bios& bios() { return bios_; }
    Dos& dos() { return dos_; }
    FileStore& store() { return store_; }
    // What the running programs reach of the machine.
    ProgramBus bus() { return ProgramBus(*this); }

    void set_front_end(FrontEnd* front_end) { front_end_ = front_end; }
    FrontEnd* front_end() const { return front_end_; }
    // A program says so when its way out starts (the interpreter, once the script has
    // returned or failed, before it switches back to mono mode and prints its error
    // text), so the front end can keep the last picture the program itself showed.
    void exit_path_begins() {
        if (front_end_) front_end_->on_exit_path(*this);
    }
    void set_deadline_ns(uint64_t ns) { settings_.deadline_ns = ns; }
    // Sees virtual time move before the front end does (see ProgramBus::set_time_watch).
    void set_time_watch(TimeWatch* watch) { time_watch_ = watch; }
    TimeWatch* time_watch() const { return time_watch_; }

    // The processor's instructions that reach the machine.
    void hlt();
    void interrupt(uint8_t n, Registers& regs) { cpu_.interrupt(n, regs); }
    uint8_t in8(uint16_t port) { return ports_.in8(port); }
    uint16_t in16(uint16_t port) { return ports_.in16(port); }
    void out8(uint16_t port, uint8_t v) { ports_.out8(port, v); }
    void out16(uint16_t port, uint16_t v) { ports_.out16(port, v); }
    // Running code reports the virtual time its work took; interrupts that fall due
    // meanwhile are delivered.
    void spend(uint64_t ns);

    // Number of interrupts delivered so far, per source.
    uint64_t timer_interrupts() const { return timer_interrupts_; }
    uint64_t frame_interrupts() const { return frame_interrupts_; }
    // Virtual time spent halted, waiting for interrupts.
    uint64_t halted_ns() const { return halted_ns_; }
    bool frame_handler_installed() const;

    // Processes.
    void add_format(ExecutableFormat format) { formats_.push_back(std::move(format)); }
    const ExecutableFormat* recognise(std::span<const uint8_t> file) const;
    const ExecutableFormat* format(const std::string& name) const;
    // Runs a program, and whatever it execs, until the process ends; returns the DOS
    // status. RunTimeout passes through to the caller. Either way the file store is
    // then written back to its image if it changed.
    int run(std::unique_ptr<Program> program, std::vector<std::string> argv);
    Program* current_program() const { return current_; }
    // What DOS handed the running program when exec loaded it from a file with a load
    // module; none for a program the machine was asked to run directly.
    const std::optional<ProcessStart>& process_start() const { return process_start_; }

  private:
    int run_process(std::unique_ptr<Program> program, std::vector<std::string> argv);
    void deliver(ClockEvent event);
    void check_deadline() const;
    void notify_front_end();

    MachineSettings settings_;
    Memory memory_;
    PortBus ports_;
    Cpu cpu_;
    Clock clock_;
    Keypad keypad_;
    SeedPorts seed_;
    Lcd lcd_;
    Bios bios_;
    Dos dos_;
    FileStore store_;
    FrontEnd* front_end_ = nullptr;
    TimeWatch* time_watch_ = nullptr;
    std::vector<ExecutableFormat> formats_;
    Program* current_ = nullptr;
    std::optional<ProcessStart> process_start_;
    uint64_t timer_interrupts_ = 0;
    uint64_t frame_interrupts_ = 0;
    uint64_t halted_ns_ = 0;
};

}  // namespace platform
