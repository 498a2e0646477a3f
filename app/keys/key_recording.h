#pragma once
// The keys of an interactive session as they reached the key matrix, in virtual time,
// written in the --keys syntax, so that --keys @FILE plays them again at the same
// moments: one event a line, "wait" with the nanoseconds kept.

#include <cstdint>
#include <string>
#include <vector>

#include "app/keys/device_keys.h"

namespace app {

class KeyRecording {
  public:
    void note(uint64_t virtual_ns, MatrixKey key, bool down);
    // The machine started again (F5, --watch): only the last start can be played again.
    void clear() { events_.clear(); }
    std::string text() const;

  private:
    struct Event {
        uint64_t ns;
        MatrixKey key;
        bool down;
    };
    std::vector<Event> events_;
};

}  // namespace app
