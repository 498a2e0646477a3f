#pragma once
// From a frame to the handler of its command. What cannot be a request (JSON that does
// not parse, not an object, no command) is answered with an error response when its
// sequence number can be read, else with a line of output for the editor's console;
// either way the adapter reads on.

#include <functional>
#include <map>
#include <string>

#include "app/dap/dap_framing.h"
#include "app/dap/dap_messages.h"

namespace app::dap {

using Handler = std::function<void(const Request&)>;

class Dispatcher {
  public:
    explicit Dispatcher(MessageOut& out) : out_(out) {}
    void on(const std::string& command, Handler handler);
    // Handles one frame from the reader; a refused frame is reported.
    void handle(const Frame& frame);
    // The adapter's word on what it could not take, as output and on standard error.
    void complain(const std::string& text);

  private:
    void handle_request(const Request& request);
    MessageOut& out_;
    std::map<std::string, Handler> handlers_;
};

}  // namespace app::dap
