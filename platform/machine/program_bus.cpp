/*
 * Forwards a program's requests to its machine. Pointers to memory, ports and processor are
 * fetched once, for the header's inline calls; the calls below go through the machine, whose type
 * the header only declares.
 */
#include "platform/machine/program_bus.h"

#include "platform/machine/machine.h"

namespace platform {

ProgramBus::ProgramBus(Machine& machine)
    : machine_(&machine),
      memory_(&machine.memory()),
      ports_(&machine.ports()),
      cpu_(&machine.cpu()) {}

void ProgramBus::hlt() const {
    machine_->hlt();
}

// Interrupt handlers may run inside this call, and RunTimeout may leave it.
void ProgramBus::spend(uint64_t ns) const {
    machine_->spend(ns);
}

uint64_t ProgramBus::instruction_ns() const {
    return machine_->settings().instruction_ns;
}

void ProgramBus::exit_path_begins() const {
    machine_->exit_path_begins();
}

const std::optional<ProcessStart>& ProgramBus::process_start() const {
    return machine_->process_start();
}

TimeWatch* ProgramBus::time_watch() const {
    return machine_->time_watch();
}

void ProgramBus::set_time_watch(TimeWatch* watch) const {
    machine_->set_time_watch(watch);
}

uint64_t ProgramBus::now_ns() const {
    return machine_->clock().now_ns();
}

const Lcd& ProgramBus::lcd_for_tools() const {
    return machine_->lcd();
}

}  // namespace platform
