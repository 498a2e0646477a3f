#pragma once
// While a run goes on, a changed store reaches its image about once a second of real
// time, so a run that ends without its way out (kill -9, a power cut) loses at most the
// last second. The machine reports time only between a program's operations, at a halt
// or between two instructions of a script, never inside a store change, and a store
// that is inconsistent even so is simply not written this time.

#include <chrono>

#include "platform/store/file_store.h"

namespace app {

class PeriodicWriteBack {
  public:
    static constexpr std::chrono::milliseconds PERIOD{1000};

    // The clock is read at every CLOCK_EVERY-th moment of time only: a headless run
    // passes tens of thousands a second, and reading it was a good part of a waiting run.
    void on_time(platform::FileStore& store) {
        if (++moments_ % CLOCK_EVERY == 0) write_back_when_due(store);
    }

  private:
    static constexpr unsigned CLOCK_EVERY = 16;
    void write_back_when_due(platform::FileStore& store);

    unsigned moments_ = 0;
    std::chrono::steady_clock::time_point next_ = std::chrono::steady_clock::now() + PERIOD;
};

}  // namespace app
