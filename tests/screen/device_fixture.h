#pragma once
// A machine with its console kept off stdout, one program's mode state, and a recorder
// of the port writes the device routines make.

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "devlib/device.h"
#include "platform/machine/machine.h"

namespace devlib::test {

struct PortWrite {
    uint16_t port;
    uint16_t value;
    int width;  // 8 or 16
    bool operator==(const PortWrite&) const = default;
};

inline void PrintTo(const PortWrite& w, std::ostream* os) {
    *os << "port 0x" << std::hex << w.port << " <- 0x" << w.value << " (" << std::dec << w.width
        << " bits)";
}

// Sits on the bus in front of a component, noting every write and passing all on.
class PortRecorder : public platform::PortDevice {
  public:
    explicit PortRecorder(platform::PortDevice& behind) : behind_(behind) {}

    std::vector<PortWrite> writes;

    uint8_t in8(uint16_t port) override { return behind_.in8(port); }
    uint16_t in16(uint16_t port) override { return behind_.in16(port); }
    void out8(uint16_t port, uint8_t value) override {
        writes.push_back({port, value, 8});
        behind_.out8(port, value);
    }
    void out16(uint16_t port, uint16_t value) override {
        writes.push_back({port, value, 16});
        behind_.out16(port, value);
    }

  private:
    platform::PortDevice& behind_;
};

// Console bytes go to *console, or nowhere.
inline platform::MachineSettings quiet_settings(std::string* console) {
    platform::MachineSettings s;
    s.console_sink = [console](std::string_view bytes) {
        if (console) console->append(bytes);
    };
    s.seed = std::array<uint8_t, 3>{1, 2, 3};
    return s;
}

// One program on one machine, built in a line: Rig rig; or Rig rig(settings);
struct Rig {
    explicit Rig(platform::MachineSettings settings)
        : machine(std::make_unique<platform::Machine>(std::move(settings))),
          lcd_ports(machine->lcd()),
          matrix_port(machine->keypad()) {
        for (uint16_t port : {0x02, 0x04, 0x05, 0x07}) machine->ports().map(&lcd_ports, port, port);
        machine->ports().map(&matrix_port, 0x13, 0x13);
    }
    Rig() : Rig(quiet_settings(nullptr)) {}
    ~Rig() { mode.frame_isr.reset(); }  // the handler goes before the machine

    platform::Memory& mem() { return machine->memory(); }
    Device device() { return Device{*machine, mode}; }

    std::unique_ptr<platform::Machine> machine;
    ModeState mode;
    PortRecorder lcd_ports;
    PortRecorder matrix_port;
};

}  // namespace devlib::test
