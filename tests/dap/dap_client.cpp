/*
 * Runs the adapter as a child process and talks to it over two pipes, as an editor would. Requests
 * go out framed under rising seq numbers, and frames come back through a read callback bounded by
 * deadline_, which response() and event() set before they read. response() keeps the events and
 * other responses it meets, while event() drops what it passes over. finish() or the destructor
 * closes the adapter's input and then waits for the child to end.
 */
#include "dap_client.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

namespace app::dap::testing {

namespace {
constexpr auto WAIT_LIMIT = std::chrono::seconds(30);
}

DapClient::DapClient() {
    int in[2], out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0) return;
    pid_ = ::fork();
    // The child must close its own copy of in[1], or its input would never reach end of file when
    // the client closes its end. _exit skips the exit handlers inherited from the test process if
    // the exec fails.
    if (pid_ == 0) {
        ::dup2(in[0], STDIN_FILENO);
        ::dup2(out[1], STDOUT_FILENO);
        ::close(in[0]);
        ::close(in[1]);
        ::close(out[0]);
        ::close(out[1]);
        ::execl(NIMBARO_EXE, NIMBARO_EXE, "dap", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    // With the child's ends closed on this side, a read meets end of file once the adapter is gone
    // instead of blocking on a pipe the test itself holds open.
    to_adapter_ = in[1];
    from_adapter_ = out[0];
    ::signal(SIGPIPE, SIG_IGN);
    // deadline_ is looked up on every read, so one reader serves waits that start at different
    // times. A timeout returns 0, which the reader takes for the end of the input.
    reader_ = std::make_unique<FrameReader>([this](char* into, size_t size) -> long {
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline_ - std::chrono::steady_clock::now());
            if (left.count() <= 0) return 0;
            pollfd p{from_adapter_, POLLIN, 0};
            const int ready = ::poll(&p, 1, int(left.count()));
            if (ready > 0) return long(::read(from_adapter_, into, size));
            // A negative result, as when a signal interrupts poll, goes round again with the time
            // left worked out anew.
            if (ready == 0) return 0;
        }
    });
}

DapClient::~DapClient() {
    if (to_adapter_ >= 0) ::close(to_adapter_);
    // finish() sets pid_ to -1 once it has collected the child; when it timed out, pid_ is still
    // set and the child is dealt with here.
    if (pid_ > 0) {
        // The closed input ends the adapter, which then removes its run's drive folder;
        // only one that does not leave in time is killed.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (::waitpid(pid_, nullptr, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() >= until) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, nullptr, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    if (from_adapter_ >= 0) ::close(from_adapter_);
}

void DapClient::send_bytes(const std::string& bytes) {
    size_t at = 0;
    while (at < bytes.size()) {
        // A pipe may take only part of the bytes, so the rest is offered again. With SIGPIPE
        // ignored, writing to an adapter that has gone gives -1 and ends the loop, and the lost
        // request shows as a missing response.
        const ssize_t put = ::write(to_adapter_, bytes.data() + at, bytes.size() - at);
        if (put <= 0) return;
        at += size_t(put);
    }
}

int64_t DapClient::send(const std::string& command, Json arguments) {
    const int64_t seq = ++seq_;
    send_bytes(frame_message(
        Json{{"seq", seq}, {"type", "request"}, {"command", command}, {"arguments", arguments}}
            .dump()));
    return seq;
}

// Null stands for a timeout, the end of the stream, a refused frame and a body that is not JSON
// alike. Output text is gathered here, so output() grows whichever wait happens to read the event.
Json DapClient::next_message() {
    const Frame frame = reader_->next();
    if (frame.kind != Frame::Kind::Message) return Json();
    Json message = Json::parse(frame.body, nullptr, false);
    if (message.is_discarded()) return Json();
    if (message["type"] == "event" && message["event"] == "output")
        output_ += message["body"]["output"].get<std::string>();
    return message;
}

Json DapClient::response(int64_t seq) {
    if (const auto kept = responses_.find(seq); kept != responses_.end()) {
        Json found = std::move(kept->second);
        responses_.erase(kept);
        return found;
    }
    // One limit covers the whole wait, however many other messages arrive during it.
    deadline_ = std::chrono::steady_clock::now() + WAIT_LIMIT;
    for (;;) {
        Json message = next_message();
        if (message.is_null()) return message;
        const Json type = message.value("type", Json());
        const int64_t answers = message.value("request_seq", int64_t(-1));
        if (type == "response" && answers == seq) return message;
        if (type == "event") events_.push_back(std::move(message));
        if (type == "response") responses_[answers] = std::move(message);
    }
}

// Events kept by response() are looked at first, oldest first. Those of other names are dropped
// for good, so a test has to wait for events in the order they arrive.
Json DapClient::event(const std::string& name) {
    while (!events_.empty()) {
        Json e = std::move(events_.front());
        events_.pop_front();
        if (e["event"] == name) return e;
    }
    deadline_ = std::chrono::steady_clock::now() + WAIT_LIMIT;
    for (;;) {
        Json message = next_message();
        if (message.is_null()) return message;
        if (message["type"] == "event" && message["event"] == name) return message;
    }
}

int DapClient::finish() {
    if (to_adapter_ >= 0) ::close(to_adapter_);
    to_adapter_ = -1;
    const auto until = std::chrono::steady_clock::now() + WAIT_LIMIT;
    int raw = 0;
    while (::waitpid(pid_, &raw, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= until) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    pid_ = -1;
    // A child ended by a signal gives 128 plus the signal's number, as shells report it: SIGTERM
    // is 15, so 143.
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
}

void DapClient::send_signal(int signal) const {
    // Without the check, a pid_ of -1 would send the signal to every process this user may signal.
    if (pid_ > 0) ::kill(pid_, signal);
}

bool DapClient::start(const std::string& program, const std::vector<int>& lines, Json launch,
                      const std::vector<std::string>& conditions) {
    return prepare(program, lines, std::move(launch), conditions) &&
           request("configurationDone")["success"] == true;
}

bool DapClient::prepare(const std::string& program, const std::vector<int>& lines, Json launch,
                        const std::vector<std::string>& conditions) {
    const Json init = request("initialize", {{"adapterID", "nimbaro"}, {"linesStartAt1", true}});
    if (init["success"] != true) return false;
    if (launch.is_null()) launch = Json::object();
    launch["program"] = program;
    if (!launch.contains("seed")) launch["seed"] = "1,2,3";
    if (request("launch", launch)["success"] != true) return false;
    // Breakpoints go out only after this event; waiting for it also discards events of other names
    // that came earlier.
    if (event("initialized").is_null()) return false;
    Json breakpoints = Json::array();
    for (size_t i = 0; i < lines.size(); ++i) {
        Json b = {{"line", lines[i]}};
        if (i < conditions.size() && !conditions[i].empty()) b["condition"] = conditions[i];
        breakpoints.push_back(b);
    }
    const Json set =
        request("setBreakpoints", {{"source", {{"path", program}}}, {"breakpoints", breakpoints}});
    return set["success"] == true;
}

}  // namespace app::dap::testing
