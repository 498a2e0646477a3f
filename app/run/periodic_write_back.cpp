#include "app/run/periodic_write_back.h"

namespace app {

void PeriodicWriteBack::write_back_when_due(platform::FileStore& store) {
    const auto now = std::chrono::steady_clock::now();
    if (now < next_) return;
    next_ = now + PERIOD;
    try {
        store.write_back();
    } catch (const platform::StoreImageError&) {
        // The way out writes the store again, and reports what stops it then.
    }
}

}  // namespace app
