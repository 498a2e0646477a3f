#include "app/dap/dap_input.h"

#include <chrono>
#include <thread>

#include "app/dap/dap_messages.h"
#include "app/run/stop_signals.h"

namespace app::dap {

namespace {

std::string command_of(const std::string& body) {
    const Json message = Json::parse(body, nullptr, false);
    if (!message.is_object()) return {};
    const auto command = message.find("command");
    return command != message.end() && command->is_string() ? command->get<std::string>() : "";
}

}  // namespace

InputQueue::InputQueue(ByteSource source, Heard heard) : shared_(std::make_shared<Shared>()) {
    // The thread shares the queue, not the object: it may still be blocked in a read when
    // the session is over, and the process's end takes it.
    std::thread([shared = shared_, source = std::move(source), heard = std::move(heard)] {
        FrameReader reader(source);
        for (;;) {
            Frame frame = reader.next();
            const bool end = frame.kind == Frame::Kind::End;
            if (frame.kind == Frame::Kind::Message && heard) heard(command_of(frame.body), false);
            {
                const std::lock_guard<std::mutex> hold(shared->lock);
                if (end)
                    shared->ended = true;
                else
                    shared->frames.push_back(std::move(frame));
            }
            shared->arrived.notify_all();
            if (end) {
                if (heard) heard({}, true);
                return;
            }
        }
    }).detach();
}

Frame InputQueue::pop() {
    std::unique_lock<std::mutex> hold(shared_->lock);
    // A stop signal is the input's end: its handler can only note it, so the wait looks.
    constexpr auto LOOK_FOR_SIGNAL = std::chrono::milliseconds(50);
    while (!shared_->arrived.wait_for(
        hold, LOOK_FOR_SIGNAL, [this] { return !shared_->frames.empty() || shared_->ended; }))
        if (StopSignals::requested()) return Frame{};
    if (shared_->frames.empty()) return Frame{};
    Frame frame = std::move(shared_->frames.front());
    shared_->frames.pop_front();
    return frame;
}

std::optional<Frame> InputQueue::try_pop() {
    const std::lock_guard<std::mutex> hold(shared_->lock);
    if (shared_->frames.empty()) {
        if (shared_->ended) return Frame{};
        return std::nullopt;
    }
    Frame frame = std::move(shared_->frames.front());
    shared_->frames.pop_front();
    return frame;
}

}  // namespace app::dap
