#pragma once
// The keys of an interactive session as they reached the key matrix, in virtual time,
// written in the --keys syntax, so that --keys @FILE plays them again at the same
// moments: one event a line, "wait" with the nanoseconds kept, and "restart" or "reset"
// where the device started again, the time after it counted from the new start.

#include <cstdint>
#include <string>
#include <vector>

#include "app/keys/device_keys.h"

namespace app {

class KeyRecording {
  public:
    void note(uint64_t virtual_ns, MatrixKey key, bool down);
    // The device started again at this moment of the time of the start that ends: the
    // running script (F5, a --watch restart) or the device from its first program (F8).
    // The recording goes on with the new start's time, so the whole session plays again.
    void restarted(uint64_t virtual_ns, bool to_first_program);
    std::string text() const;

  private:
    struct Event {
        uint64_t ns;
        MatrixKey key;
        bool down;
        enum { Key, Restart, Reset } kind = Key;
    };
    std::vector<Event> events_;
};

}  // namespace app
