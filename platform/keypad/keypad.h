#pragma once
// The key matrix of platform/layout/keys.h: a byte read gives the rows of the selected
// columns, bit (7 - row) set for each key held down. Keys change from the front end (host keys) or
// from a timeline of scripted events in virtual time, applied whenever the matrix is read.

#include <array>
#include <cstdint>
#include <deque>

#include "platform/bus/port_bus.h"
#include "platform/clock/clock.h"
#include "platform/layout/keys.h"

namespace platform {

struct KeyEvent {
    uint64_t at_ns;
    uint8_t column;
    uint8_t row;
    bool down;
};

class Keypad : public PortDevice {
  public:
    explicit Keypad(const Clock& clock) : clock_(clock) {}

    void attach(PortBus& bus) { bus.map(this, KEY_MATRIX_PORT, KEY_MATRIX_PORT); }

    void set_key(int column, int row, bool down);
    bool is_down(int column, int row) const;
    void release_all() { rows_by_column_.fill(0); }

    // Scripted keys: events in time order; those due are applied before every read.
    void schedule(const KeyEvent& event) { timeline_.push_back(event); }
    bool timeline_done() const { return timeline_.empty(); }
    void apply_due_events();

    uint16_t selected_columns() const { return selected_; }

    uint8_t in8(uint16_t port) override;
    void out8(uint16_t port, uint8_t value) override;
    uint16_t in16(uint16_t port) override { return in8(port); }
    void out16(uint16_t port, uint16_t value) override;

  private:
    const Clock& clock_;
    std::array<uint8_t, KEY_COLUMNS> rows_by_column_{};  // bit (7 - row) per held key
    std::deque<KeyEvent> timeline_;
    uint16_t selected_ = 0;
};

}  // namespace platform
