#pragma once
// Requests in, responses and events out. Every message the adapter sends carries its
// own sequence number; a response names the request it answers. A request whose
// arguments have the wrong shape is answered with success false and a message that
// names the argument, never by giving up.

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>

namespace app::dap {

using Json = nlohmann::json;

struct Request {
    int64_t seq = 0;
    std::string command;
    Json arguments = Json::object();
};

// An argument missing or of the wrong type; the dispatcher answers with its text.
class BadArgument : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The typed arguments of a request: each getter checks the type and names the
// argument in its complaint. Optional ones give `fallback` when absent or null.
class Arguments {
  public:
    explicit Arguments(const Request& request) : request_(request) {}
    std::string text(const char* name, std::string fallback) const;
    std::string required_text(const char* name) const;
    bool flag(const char* name, bool fallback) const;
    int64_t integer(const char* name, int64_t fallback) const;
    int64_t required_integer(const char* name) const;
    // An object or array argument, as given; null when absent.
    const Json& part(const char* name, Json::value_t type) const;

  private:
    const Json* find(const char* name) const;
    [[noreturn]] void wrong(const char* name, const char* wanted) const;
    const Request& request_;
};

// Where the adapter's messages go, each framed; `write` sends the bytes.
class MessageOut {
  public:
    explicit MessageOut(std::function<void(std::string_view)> write) : write_(std::move(write)) {}
    void respond(const Request& request, Json body = Json::object());
    void fail(const Request& request, const std::string& message);
    // An answer to a message whose command is unknown to the adapter (or absent).
    void fail(int64_t request_seq, const std::string& command, const std::string& message);
    void event(const std::string& name, Json body = Json::object());
    // Text for the editor's debug console: "stdout" for the device's console, "stderr"
    // for the adapter's own words.
    void output(const std::string& category, const std::string& text);

  private:
    void send(Json message);
    std::function<void(std::string_view)> write_;
    int64_t seq_ = 0;
};

}  // namespace app::dap
