#pragma once
// The editor's messages, read on a thread of their own so that a request can arrive
// while the device runs: the session takes them from the queue when it is ready to
// answer, and `heard` tells it at once of each command as it comes in, and of the
// input's end (command empty, `ended` true): a pause or the editor's leaving is acted
// on at the device's next safe point.

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "app/dap/dap_framing.h"

namespace app::dap {

class InputQueue {
  public:
    // Starts reading `source` at once; the thread ends with the input.
    using Heard = std::function<void(const std::string& command, bool ended)>;
    InputQueue(ByteSource source, Heard heard);
    // Waits for the next frame; the end of the input, or a stop signal, comes as a frame
    // of kind End, and again on every later call.
    Frame pop();
    std::optional<Frame> try_pop();

  private:
    struct Shared {
        std::mutex lock;
        std::condition_variable arrived;
        std::deque<Frame> frames;
        bool ended = false;
    };
    std::shared_ptr<Shared> shared_;
};

}  // namespace app::dap
