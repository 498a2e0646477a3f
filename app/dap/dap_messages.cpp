/*
 * Reads typed arguments out of a request and builds the replies and events that go back. The
 * getters look a value up through find, which treats an explicit JSON null like a missing
 * argument, and report a bad type through wrong, which throws. Outgoing messages all end in send,
 * which numbers, serialises and frames them.
 */
#include "app/dap/dap_messages.h"

#include "app/dap/dap_framing.h"

namespace app::dap {

const Json* Arguments::find(const char* name) const {
    const auto at = request_.arguments.find(name);
    if (at == request_.arguments.end() || at->is_null()) return nullptr;
    return &*at;
}

void Arguments::wrong(const char* name, const char* wanted) const {
    throw BadArgument(request_.command + ": argument \"" + name + "\" must be " + wanted);
}

std::string Arguments::text(const char* name, std::string fallback) const {
    const Json* value = find(name);
    if (!value) return fallback;
    if (!value->is_string()) wrong(name, "a string");
    return value->get<std::string>();
}

std::string Arguments::required_text(const char* name) const {
    if (!find(name)) wrong(name, "given (a string)");
    return text(name, {});
}

bool Arguments::flag(const char* name, bool fallback) const {
    const Json* value = find(name);
    if (!value) return fallback;
    if (!value->is_boolean()) wrong(name, "true or false");
    return value->get<bool>();
}

int64_t Arguments::integer(const char* name, int64_t fallback) const {
    const Json* value = find(name);
    if (!value) return fallback;
    if (!value->is_number_integer()) wrong(name, "an integer");
    // The JSON library counts unsigned values as integers too, so 9223372036854775808 passes the
    // type check above and would come out negative from the conversion below.
    if (value->is_number_unsigned() && value->get<uint64_t>() > uint64_t(INT64_MAX))
        wrong(name, "an integer in range");
    return value->get<int64_t>();
}

int64_t Arguments::required_integer(const char* name) const {
    if (!find(name)) wrong(name, "given (an integer)");
    return integer(name, 0);
}

const Json& Arguments::part(const char* name, Json::value_t type) const {
    // A shared null gives the reference something to point at when the argument is absent, so
    // callers test is_null before they loop. Otherwise the result points into the request and must
    // not outlive it.
    static const Json absent;
    const Json* value = find(name);
    if (!value) return absent;
    if (value->type() != type) wrong(name, type == Json::value_t::array ? "an array" : "an object");
    return *value;
}

void MessageOut::send(Json message) {
    // The counter is raised before use, so the first message carries 1.
    message["seq"] = ++seq_;
    // Bytes that are not UTF-8 (a script's strings may hold any) are replaced, never
    // allowed to end the adapter.
    write_(frame_message(message.dump(-1, ' ', false, Json::error_handler_t::replace)));
}

void MessageOut::respond(const Request& request, Json body) {
    Json message = {{"type", "response"},
                    {"request_seq", request.seq},
                    {"success", true},
                    {"command", request.command}};
    // An empty object or null counts as empty here, and the reply then has no body member at all.
    if (!body.empty()) message["body"] = std::move(body);
    send(std::move(message));
}

void MessageOut::fail(const Request& request, const std::string& message) {
    fail(request.seq, request.command, message);
}

void MessageOut::fail(int64_t request_seq, const std::string& command, const std::string& text) {
    send({{"type", "response"},
          {"request_seq", request_seq},
          {"success", false},
          {"command", command},
          {"message", text}});
}

void MessageOut::event(const std::string& name, Json body) {
    Json message = {{"type", "event"}, {"event", name}};
    if (!body.empty()) message["body"] = std::move(body);
    send(std::move(message));
}

void MessageOut::output(const std::string& category, const std::string& text) {
    event("output", {{"category", category}, {"output", text}});
}

}  // namespace app::dap
