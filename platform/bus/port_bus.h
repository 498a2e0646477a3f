#pragma once
// The I/O port space. Components map the ports they answer; a read of an unmapped
// port gives all ones, a write to one is lost, as on a bus with nothing behind it.

#include <array>
#include <cstdint>

namespace platform {

class PortDevice {
  public:
    virtual ~PortDevice() = default;
    virtual uint8_t in8(uint16_t port) = 0;
    virtual void out8(uint16_t port, uint8_t value) = 0;
    // A word access reaches the port and the next one, low byte first, unless the
    // component takes words as a whole.
    virtual uint16_t in16(uint16_t port) { return uint16_t(in8(port) | (in8(port + 1) << 8)); }
    virtual void out16(uint16_t port, uint16_t value) {
        out8(port, uint8_t(value));
        out8(uint16_t(port + 1), uint8_t(value >> 8));
    }
};

class PortBus {
  public:
    static constexpr uint32_t PORT_COUNT = 0x10000;

    PortBus() { devices_.fill(nullptr); }
    PortBus(const PortBus&) = delete;
    PortBus& operator=(const PortBus&) = delete;

    void map(PortDevice* device, uint16_t first, uint16_t last) {
        for (uint32_t p = first; p <= last; ++p) devices_[p] = device;
    }
    void unmap(PortDevice* device) {
        for (auto& d : devices_)
            if (d == device) d = nullptr;
    }

    uint8_t in8(uint16_t port) { return devices_[port] ? devices_[port]->in8(port) : 0xFF; }
    uint16_t in16(uint16_t port) { return devices_[port] ? devices_[port]->in16(port) : 0xFFFF; }
    void out8(uint16_t port, uint8_t value) {
        if (devices_[port]) devices_[port]->out8(port, value);
    }
    void out16(uint16_t port, uint16_t value) {
        if (devices_[port]) devices_[port]->out16(port, value);
    }

  private:
    std::array<PortDevice*, PORT_COUNT> devices_;
};

}  // namespace platform
