#pragma once
// Keystrokes from a terminal, which reports presses but no releases, played on the
// device's keys one at a time: each key goes down for at least the shortest hold, comes
// up, and stays up for the same again before the next keystroke goes down. Programs
// poll the keys between halts (in mono mode a halt lasts a timer tick, 55 ms), so they
// then see every keystroke once down and once up, however fast it was typed. A repeat
// of the key that is down (auto-repeat) keeps it down.

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>

#include "app/keys/device_keys.h"

namespace app {

struct KeyMoment {
    std::chrono::steady_clock::time_point time;
    uint64_t interrupts;  // delivered by the machine so far
};

// The shortest hold of a device key, for typed keystrokes and held host keys alike: long
// enough in real time, and over enough interrupts that a program polling between halts
// has seen the key down.
constexpr std::chrono::milliseconds KEY_HOLD{80};
constexpr uint64_t KEY_HOLD_INTERRUPTS = 2;
bool held_long_enough(KeyMoment since, KeyMoment now);

class KeystrokeQueue {
  public:
    static constexpr size_t MAX_WAITING = 16;  // typing further ahead is dropped

    struct Change {
        std::optional<MatrixKey> release;
        std::optional<MatrixKey> press;
    };

    void type(MatrixKey key, KeyMoment now);
    // What to do to the matrix now.
    Change advance(KeyMoment now);
    // Lets go of everything: the key that is down, if any, is to be released.
    std::optional<MatrixKey> clear();

  private:
    std::deque<MatrixKey> waiting_;
    std::optional<MatrixKey> down_;
    KeyMoment since_{};  // when down_ went down, or when the last key came up
    bool in_gap_ = false;
};

}  // namespace app
