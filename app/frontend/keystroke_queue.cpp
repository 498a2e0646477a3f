/*
 * Turns presses without releases into timed changes: type() queues keys, and advance(), called
 * again and again, hands out at most one change a call.
 */
#include "app/frontend/keystroke_queue.h"

#include <utility>

namespace app {

bool held_long_enough(KeyMoment since, KeyMoment now) {
    return now.time - since.time >= KEY_HOLD &&
           now.interrupts - since.interrupts >= KEY_HOLD_INTERRUPTS;
}

void KeystrokeQueue::type(MatrixKey key, KeyMoment now) {
    if (down_ && *down_ == key && waiting_.empty()) {
        // Moving since_ on keeps the key down for a full hold after its last repeat.
        since_ = now;  // auto-repeat: still held
        return;
    }
    if (waiting_.size() < MAX_WAITING) waiting_.push_back(key);
}

KeystrokeQueue::Change KeystrokeQueue::advance(KeyMoment now) {
    Change change;
    if (down_) {
        if (!held_long_enough(since_, now)) return change;
        // With 80 ms each way, a key down at 0 comes up at 80 and the next goes down at 160, at
        // the earliest.
        change.release = down_;
        down_.reset();
        in_gap_ = true;
        since_ = now;
    }
    if (in_gap_) {
        if (!held_long_enough(since_, now)) return change;
        in_gap_ = false;
    }
    if (!waiting_.empty()) {
        down_ = waiting_.front();
        waiting_.pop_front();
        since_ = now;
        change.press = down_;
    }
    return change;
}

std::optional<MatrixKey> KeystrokeQueue::clear() {
    waiting_.clear();
    in_gap_ = false;
    return std::exchange(down_, std::nullopt);
}

}  // namespace app
