/*
 * Ties host functions to far addresses in NATIVE_ROM_SEG and runs the one a call reaches.
 * install_native returns a NativeHandle whose reset or destruction gives the offset back for
 * reuse. Handles keep a plain pointer to the Cpu, so it must outlive them.
 */
#include "platform/cpu/cpu.h"

#include <algorithm>
#include <stdexcept>

namespace platform {

NativeHandle& NativeHandle::operator=(NativeHandle&& other) noexcept {
    if (this != &other) {
        reset();
        cpu_ = other.cpu_;
        address_ = other.address_;
        // Without this the moved-from handle's destructor would remove the handler this one now
        // owns.
        other.cpu_ = nullptr;
    }
    return *this;
}

void NativeHandle::reset() {
    if (cpu_) cpu_->remove_native(address_);
    cpu_ = nullptr;
}

NativeHandle Cpu::install_native(NativeHandler handler) {
    uint16_t offset;
    if (!free_offsets_.empty()) {
        offset = free_offsets_.back();
        free_offsets_.pop_back();
    } else {
        // Stops before 0xFFF0, where adding 0x10 would wrap the next offset to 0.
        if (next_offset_ >= 0xFFF0) throw std::runtime_error("native handler ROM space exhausted");
        offset = next_offset_;
        next_offset_ = uint16_t(next_offset_ + 0x10);
    }
    const FarPtr address{NATIVE_ROM_SEG, offset};
    memory_.write8(address.linear(), IRET_OPCODE);
    slots_.push_back(Slot{address, std::move(handler)});
    return NativeHandle(this, address);
}

void Cpu::remove_native(FarPtr address) {
    auto it = std::find_if(slots_.begin(), slots_.end(),
                           [&](const Slot& s) { return s.address == address; });
    // An unknown address must not reach the free list, or one offset could go to two handlers.
    if (it == slots_.end()) return;
    slots_.erase(it);
    free_offsets_.push_back(address.off);
}

const Cpu::Slot* Cpu::find(FarPtr address) const {
    // Compare linear addresses: the device reaches the same code through any
    // segment:offset pair that names the same byte.
    const uint32_t target = address.linear();
    // For example F000:0100 and F010:0000 both name linear 0xF0100.
    for (const auto& s : slots_)
        if (s.address.linear() == target) return &s;
    return nullptr;
}

bool Cpu::is_native(FarPtr address) const {
    return find(address) != nullptr;
}

bool Cpu::execute_int(FarPtr site, Registers& regs) {
    constexpr uint8_t INT_OPCODE = 0xCD;
    if (memory_.read8(site.linear()) != INT_OPCODE) return false;
    const uint8_t n = memory_.read8(site.linear() + 1);
    regs.cs = site.seg;
    regs.ip = uint16_t(site.off + 2);
    interrupt(n, regs);
    return true;
}

void Cpu::call_handler(FarPtr handler, Registers& regs) {
    const Slot* slot = find(handler);
    if (!slot) {
        ++stray_calls_;
        return;
    }
    // Copy the function: a handler may remove itself (a program ending) while it runs.
    NativeHandler run = slot->handler;
    // The handler may install or remove others, which can move slots_, so slot must not be used
    // after this call.
    run(regs);
}

}  // namespace platform
