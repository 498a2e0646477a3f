// What an editor (or anything on the other end of the pipe) sends the debug adapter:
// the bytes are framed in pieces whose sizes the input's first byte chooses, and every
// message is dispatched to handlers that read their arguments as the adapter's do.
// Each frame is answered with exactly one message (a response, or a complaint when the
// request cannot be known), no frame is larger than the limit, and the reader ends.
#include <algorithm>
#include <cstring>

#include "app/dap/dap_dispatch.h"
#include "fuzz/fuzz_targets.h"

namespace fuzz {

using app::dap::Arguments;
using app::dap::Dispatcher;
using app::dap::Frame;
using app::dap::FrameReader;
using app::dap::Json;
using app::dap::MessageOut;
using app::dap::Request;

void fuzz_dap_messages(FuzzInput input) {
    if (input.empty()) return;
    const size_t piece = 1 + input[0] % 64;
    input = input.subspan(1);
    size_t at = 0;
    FrameReader reader([&](char* into, size_t size) -> long {
        const size_t n = std::min({size, piece, input.size() - at});
        std::memcpy(into, input.data() + at, n);
        at += n;
        return long(n);
    });
    size_t sent = 0;
    MessageOut out([&sent](std::string_view bytes) {
        fuzz_check(bytes.starts_with("Content-Length: "), "a message sent without its header");
        ++sent;
    });
    Dispatcher dispatch(out);
    dispatch.on("launch", [&out](const Request& r) {
        const Arguments a(r);
        a.required_text("program");
        a.flag("stopOnEntry", false);
        a.integer("timeout", 0);
        a.part("keys", Json::value_t::object);
        out.respond(r);
    });
    dispatch.on("setBreakpoints", [&out](const Request& r) {
        const Json& list = Arguments(r).part("breakpoints", Json::value_t::array);
        Json answered = Json::array();
        for (const Json& b : list.is_null() ? Json::array() : list) {
            const Request one{r.seq, r.command, b.is_object() ? b : Json::object()};
            answered.push_back({{"line", Arguments(one).required_integer("line")}});
        }
        out.respond(r, {{"breakpoints", answered}});
    });
    for (size_t frames = 0;; ++frames) {
        fuzz_check(frames <= input.size() + 1, "more frames than the input has bytes");
        const Frame frame = reader.next();
        if (frame.kind == Frame::Kind::End) break;
        fuzz_check(frame.body.size() <= app::dap::DAP_BODY_MAX, "a frame over the limit");
        const size_t before = sent;
        dispatch.handle(frame);
        fuzz_check(sent == before + 1, "a frame not answered by exactly one message");
    }
}

}  // namespace fuzz
