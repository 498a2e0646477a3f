#pragma once
// A small editor for the tests: starts `nimbaro dap` with pipes for its standard input
// and output, sends requests and waits for their responses and for events. Every wait
// has a time limit, so an adapter that hangs fails the test instead of stalling it.

#include <sys/types.h>

#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <string>

#include "app/dap/dap_framing.h"
#include "app/dap/dap_messages.h"

namespace app::dap::testing {

class DapClient {
  public:
    DapClient();
    ~DapClient();
    DapClient(const DapClient&) = delete;
    DapClient& operator=(const DapClient&) = delete;

    // Sends a request; its seq.
    int64_t send(const std::string& command, Json arguments = Json::object());
    void send_bytes(const std::string& bytes);
    // The response to request `seq` (null when none came in time); events and other
    // responses that arrive meanwhile are kept.
    Json response(int64_t seq);
    Json request(const std::string& command, Json arguments = Json::object()) {
        return response(send(command, std::move(arguments)));
    }
    // The next event called `name` (null when none came in time); earlier events of
    // other names are passed over, output events' text kept in output().
    Json event(const std::string& name);
    const std::string& output() const { return output_; }

    // Closes the adapter's input; its exit status (-1 when it did not end in time).
    int finish();
    void send_signal(int signal) const;

    // initialize, launch, breakpoints on `lines` of `program`, configurationDone: the
    // usual start; false when a response was missing or refused.
    bool start(const std::string& program, const std::vector<int>& lines, Json launch = {},
               const std::vector<std::string>& conditions = {});
    // The same without the configurationDone that lets the script start.
    bool prepare(const std::string& program, const std::vector<int>& lines, Json launch = {},
                 const std::vector<std::string>& conditions = {});

  private:
    Json next_message();
    pid_t pid_ = -1;
    int to_adapter_ = -1;
    int from_adapter_ = -1;
    int64_t seq_ = 0;
    std::unique_ptr<FrameReader> reader_;
    std::deque<Json> events_;
    std::map<int64_t, Json> responses_;  // arrived while another one was awaited
    std::string output_;
    std::chrono::steady_clock::time_point deadline_;
};

}  // namespace app::dap::testing
