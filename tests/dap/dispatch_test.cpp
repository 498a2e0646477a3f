/*
 * Checks the dispatcher with no process or pipe: frames built by hand go into handle(), and what
 * it or a handler sends through MessageOut is parsed back into Sent's list. The tests cover faulty
 * requests, a good request followed by a refused frame, and output text that is not valid UTF-8.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "app/dap/dap_dispatch.h"

namespace app::dap {
namespace {

// The messages the adapter sent, parsed back.
struct Sent {
    std::vector<Json> messages;
    // Each call is taken as one whole framed message, whose JSON starts 4 bytes after the blank
    // line begins. The callback holds this object's address, so a Sent has to stay where it was
    // built.
    MessageOut out{[this](std::string_view bytes) {
        const size_t body = bytes.find("\r\n\r\n");
        messages.push_back(Json::parse(bytes.substr(body + 4)));
    }};
};

Frame message(std::string body) {
    return Frame{Frame::Kind::Message, std::move(body), {}};
}

// What decides between the two outcomes is whether a response could name its request. Without an
// integer seq there is nothing to refer to, so the complaint goes out as an output event; a seq of
// "7" in quotes counts as none.
TEST(DapDispatch, MalformedRequestsGetAnErrorResponseOrAComplaint) {
    struct Case {
        const char* body;
        bool answered;        // an error response (else an output event)
        const char* message;  // in the response's message or the output
    };
    const Case cases[] = {
        {"{not json", false, "not JSON"},
        {"[1,2]", false, "not a JSON object"},
        {R"({"type":"request","command":"threads"})", false, "no integer \"seq\""},
        {R"({"seq":"7","type":"request","command":"threads"})", false, "no integer \"seq\""},
        {R"({"seq":7,"type":"event","command":"threads"})", true, "only requests"},
        {R"({"seq":7,"type":"request"})", true, "\"command\" string"},
        {R"({"seq":7,"type":"request","command":5})", true, "\"command\" string"},
        {R"({"seq":7,"type":"request","command":"fly"})", true, "unknown command \"fly\""},
        {R"({"seq":7,"type":"request","command":"echo","arguments":[1]})", true,
         "must be an object"},
        {R"({"seq":7,"type":"request","command":"echo","arguments":{"text":3}})", true,
         "\"text\" must be a string"},
        {R"({"seq":7,"type":"request","command":"echo","arguments":{"times":1.5}})", true,
         "\"times\" must be an integer"},
        {R"({"seq":7,"type":"request","command":"echo","arguments":{"loud":"yes"}})", true,
         "\"loud\" must be true or false"},
        {R"({"seq":7,"type":"request","command":"echo","arguments":{}})", true,
         "\"text\" must be given"},
    };
    for (const Case& c : cases) {
        Sent sent;
        Dispatcher dispatch(sent.out);
        dispatch.on("echo", [&](const Request& r) {
            // The values of times and loud are not used, only their type checks matter. Both have
            // defaults, so empty arguments pass them and fail at the required text, which is read
            // before respond is called.
            const Arguments args(r);
            args.integer("times", 1);
            args.flag("loud", false);
            sent.out.respond(r, {{"text", args.required_text("text")}});
        });
        dispatch.handle(message(c.body));
        // Exactly one message: a fault is neither met with silence nor answered twice, and a
        // failed argument check leaves no success response behind.
        ASSERT_EQ(sent.messages.size(), 1u) << c.body;
        const Json& m = sent.messages[0];
        if (c.answered) {
            EXPECT_EQ(m["type"], "response") << c.body;
            EXPECT_EQ(m["request_seq"], 7) << c.body;
            EXPECT_EQ(m["success"], false) << c.body;
            EXPECT_NE(m["message"].get<std::string>().find(c.message), std::string::npos)
                << c.body << ": " << m.dump();
        } else {
            EXPECT_EQ(m["event"], "output") << c.body;
            EXPECT_NE(m["body"]["output"].get<std::string>().find(c.message), std::string::npos)
                << c.body << ": " << m.dump();
        }
    }
}

TEST(DapDispatch, GoodRequestReachesItsHandlerAndMessagesCountUp) {
    Sent sent;
    Dispatcher dispatch(sent.out);
    dispatch.on("echo", [&](const Request& r) {
        sent.out.event("heard");
        sent.out.respond(r, {{"text", Arguments(r).required_text("text")}});
    });
    dispatch.handle(
        message(R"({"seq":3,"type":"request","command":"echo","arguments":{"text":"hi"}})"));
    // A refused frame has no body to dispatch; its problem text reaches the editor as an output
    // event.
    dispatch.handle(Frame{Frame::Kind::Refused, {}, "too big"});
    ASSERT_EQ(sent.messages.size(), 3u);
    EXPECT_EQ(sent.messages[0]["event"], "heard");
    EXPECT_EQ(sent.messages[1]["body"]["text"], "hi");
    EXPECT_EQ(sent.messages[1]["success"], true);
    EXPECT_EQ(sent.messages[1]["command"], "echo");
    EXPECT_NE(sent.messages[2]["body"]["output"].get<std::string>().find("too big"),
              std::string::npos);
    // Events and responses share one counter: the handler's event is 1, its response 2 and the
    // complaint about the refused frame 3.
    for (size_t i = 0; i < sent.messages.size(); ++i)
        EXPECT_EQ(sent.messages[i]["seq"], int(i + 1));
}

// A script's strings may hold any bytes; they reach the editor replaced, not as a fault.
TEST(DapDispatch, BytesThatAreNotUtf8AreSentReplaced) {
    Sent sent;
    // The literal is split because a hex escape takes every hex digit that follows: "\xfeb" would
    // be read as a single escape.
    sent.out.output("stdout", std::string("a\xff\xfe"
                                          "b"));
    ASSERT_EQ(sent.messages.size(), 1u);
    // Each of the two bad bytes becomes its own U+FFFD, EF BF BD in UTF-8, and the letters around
    // them stay.
    EXPECT_EQ(sent.messages[0]["body"]["output"],
              "a\xEF\xBF\xBD\xEF\xBF\xBD"
              "b");
}

}  // namespace
}  // namespace app::dap
