#pragma once
// The I/O port space. Components map the ports they answer; a read of an unmapped
// port gives all ones, a write to one is lost, as on a bus with nothing behind it.

#include <array>
#include <cstdint>
#include <memory>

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

    PortBus() = default;
    PortBus(const PortBus&) = delete;
    PortBus& operator=(const PortBus&) = delete;

    void map(PortDevice* device, uint16_t first, uint16_t last) {
        for (uint32_t p = first; p <= last; ++p) {
            auto& page = pages_[p >> PAGE_BITS];
            if (!page) page = std::make_unique<Page>();
            (*page)[p & PAGE_MASK] = device;
        }
    }
    void unmap(PortDevice* device) {
        for (auto& page : pages_)
            if (page)
                for (auto& d : *page)
                    if (d == device) d = nullptr;
    }

    uint8_t in8(uint16_t port) {
        PortDevice* d = device_at(port);
        return d ? d->in8(port) : 0xFF;
    }
    uint16_t in16(uint16_t port) {
        PortDevice* d = device_at(port);
        return d ? d->in16(port) : 0xFFFF;
    }
    void out8(uint16_t port, uint8_t value) {
        if (PortDevice* d = device_at(port)) d->out8(port, value);
    }
    void out16(uint16_t port, uint16_t value) {
        if (PortDevice* d = device_at(port)) d->out16(port, value);
    }

  private:
    // Ports in pages of 256, a page made when a component maps a port in it: the few
    // ports a machine answers take a page or two, not a pointer for every port.
    static constexpr unsigned PAGE_BITS = 8;
    static constexpr uint32_t PAGE_MASK = (1u << PAGE_BITS) - 1;
    using Page = std::array<PortDevice*, 1u << PAGE_BITS>;

    PortDevice* device_at(uint16_t port) const {
        const Page* page = pages_[port >> PAGE_BITS].get();
        return page ? (*page)[port & PAGE_MASK] : nullptr;
    }

    std::array<std::unique_ptr<Page>, PORT_COUNT / (1u << PAGE_BITS)> pages_{};
};

}  // namespace platform
