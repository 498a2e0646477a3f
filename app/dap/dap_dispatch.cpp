/*
 * Turns a frame into a Request, one check at a time, and hands it to the handler registered for
 * its command with on. Until an integer seq has been read there is no request to answer, so faults
 * go to complain; after that they go to out_.fail with the request. A frame that ends the input is
 * ignored here.
 */
#include "app/dap/dap_dispatch.h"

#include <cstdio>

namespace app::dap {

void Dispatcher::on(const std::string& command, Handler handler) {
    // A second handler for the same command replaces the first.
    handlers_[command] = std::move(handler);
}

void Dispatcher::complain(const std::string& text) {
    std::fprintf(stderr, "nimbaro dap: %s\n", text.c_str());
    out_.output("stderr", "nimbaro dap: " + text + "\n");
}

void Dispatcher::handle(const Frame& frame) {
    if (frame.kind == Frame::Kind::Refused) return complain("message refused: " + frame.problem);
    if (frame.kind != Frame::Kind::Message) return;
    // The false turns parse exceptions off: bad text comes back as a discarded value.
    Json message = Json::parse(frame.body, nullptr, false);
    if (message.is_discarded()) return complain("message refused: its body is not JSON");
    if (!message.is_object()) return complain("message refused: its body is not a JSON object");
    const auto seq = message.find("seq");
    if (seq == message.end() || !seq->is_number_integer())
        return complain("message refused: it has no integer \"seq\"");
    Request request;
    request.seq = seq->get<int64_t>();
    const auto type = message.find("type");
    const auto command = message.find("command");
    // Filled in before the type check, so a failed request already carries its command.
    if (command != message.end() && command->is_string()) request.command = *command;
    if (type == message.end() || *type != "request")
        return out_.fail(request, "only requests are taken (\"type\": \"request\")");
    if (command == message.end() || !command->is_string())
        return out_.fail(request, "a request needs a \"command\" string");
    const auto arguments = message.find("arguments");
    if (arguments != message.end() && !arguments->is_null()) {
        if (!arguments->is_object())
            return out_.fail(request, request.command + ": \"arguments\" must be an object");
        request.arguments = std::move(*arguments);
    }
    handle_request(request);
}

void Dispatcher::handle_request(const Request& request) {
    const auto handler = handlers_.find(request.command);
    if (handler == handlers_.end())
        return out_.fail(request, "unknown command \"" + request.command + "\"");
    // A handler may throw on bad arguments: both kinds caught here become an error response, and
    // other exceptions pass on to the caller.
    try {
        handler->second(request);
    } catch (const BadArgument& e) {
        out_.fail(request, e.what());
    } catch (const Json::exception& e) {
        out_.fail(request, request.command + ": arguments of the wrong shape (" + e.what() + ")");
    }
}

}  // namespace app::dap
