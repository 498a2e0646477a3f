/*
 * Drives FrameReader from sources in memory and checks which frames come out. Most tests go
 * through frames_of, which drains a reader until End and turns each frame into a string, so a
 * whole stream compares as a list. They cover messages cut into pieces, refused headers and the
 * recovery after them, input that stops early and a header line without an end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "app/dap/dap_framing.h"

namespace app::dap {
namespace {

// A source that hands out `input` at most `piece` bytes a read, as a pipe may.
ByteSource source_of(std::string input, size_t piece = 7) {
    // The position is shared, so copies of the callback go on from one place in the input.
    auto at = std::make_shared<size_t>(0);
    return [input = std::move(input), piece, at](char* into, size_t size) -> long {
        // Once the input is used up this is 0, the sign of its end. Ten bytes in pieces of 7 come
        // as 7, 3 and then 0, if the reader has room for them.
        const size_t n = std::min({size, piece, input.size() - *at});
        std::memcpy(into, input.data() + *at, n);
        *at += n;
        return static_cast<long>(n);
    };
}

// What the reader makes of `input`: each message's body, or "refused: " and the problem.
std::vector<std::string> frames_of(std::string input, size_t piece = 7) {
    FrameReader reader(source_of(std::move(input), piece));
    std::vector<std::string> out;
    for (;;) {
        Frame frame = reader.next();
        // Only End leaves the loop; a refused frame is recorded and reading goes on, which is what
        // lets the tests see the message after it.
        if (frame.kind == Frame::Kind::End) return out;
        out.push_back(frame.kind == Frame::Kind::Message ? frame.body
                                                         : "refused: " + frame.problem);
    }
}

TEST(DapFraming, MessagesFollowEachOtherWhateverThePieces) {
    // The last two messages are written out by hand to vary the header: a lower-case name, a
    // second header field, and bare newlines in place of CRLF.
    const std::string input = frame_message("{\"seq\":1}") + frame_message("{}") +
                              "content-length: 3\r\nContent-Type: application/json\r\n\r\n[1]" +
                              "Content-Length: 2\n\n{}";
    // Pieces of 1 byte split every header and body; 1000 is more than the whole input.
    for (size_t piece : {1, 3, 7, 1000}) {
        EXPECT_EQ(frames_of(input, piece),
                  (std::vector<std::string>{"{\"seq\":1}", "{}", "[1]", "{}"}))
            << "piece " << piece;
    }
}

TEST(DapFraming, BadHeadersAreRefusedAndTheNextMessageStillArrives) {
    const std::string next = frame_message("{\"ok\":1}");
    std::string many_lines;
    // The <= makes one line more than the limit allows.
    for (size_t i = 0; i <= DAP_HEADER_LINES_MAX; ++i) many_lines += "X-Pad: 1\r\n";
    many_lines += "\r\n";
    struct Case {
        const char* name;
        std::string input;
        const char* problem;
    };
    // The overflowing length has 23 digits, more than 64 bits can hold. The oversized body is
    // really sent, one byte over the limit, so the reader must pass over all of it to reach the
    // next message.
    const Case cases[] = {
        {"no length", "Content-Type: x\r\n\r\n", "without Content-Length"},
        {"length not a number", "Content-Length: ten\r\n\r\n", "not a length"},
        {"negative length", "Content-Length: -5\r\n\r\n", "not a length"},
        {"length overflows", "Content-Length: 99999999999999999999999\r\n\r\n", "not a length"},
        {"two lengths", "Content-Length: 2\r\nContent-Length: 3\r\n\r\n", "two different"},
        {"not a header", "hello there\r\n\r\n", "not a header line"},
        {"header line too long", "X-Long: " + std::string(5000, 'a') + "\r\n\r\n", "longer than"},
        {"too many lines", many_lines, "more than"},
        {"body larger than allowed",
         "Content-Length: " + std::to_string(DAP_BODY_MAX + 1) + "\r\n\r\n" +
             std::string(DAP_BODY_MAX + 1, 'x'),
         "larger than"},
    };
    for (const Case& c : cases) {
        const auto frames = frames_of(c.input + next, 4096);
        // Two frames exactly: a bad message gives one refusal, and nothing left over from it is
        // reported as another.
        ASSERT_EQ(frames.size(), 2u) << c.name;
        EXPECT_NE(frames[0].find("refused: "), std::string::npos) << c.name;
        EXPECT_NE(frames[0].find(c.problem), std::string::npos) << c.name << ": " << frames[0];
        EXPECT_EQ(frames[1], "{\"ok\":1}") << c.name;
    }
}

// A body whose length could not be read is left in the stream; the header after it is
// found again at the end of that body's line.
TEST(DapFraming, HeaderIsFoundAgainAfterTheBodyOfARefusedMessage) {
    // No line break follows the first body, so the next message's header starts on the same line.
    // That body also has colons in it, as a header line does.
    const std::string input =
        "Content-Length: x\r\n\r\n{\"seq\":1,\"a\":\"b\"}" + frame_message("{\"seq\":2}");
    const auto frames = frames_of(input);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[1], "{\"seq\":2}");
}

TEST(DapFraming, InputEndingMidMessageEndsTheReader) {
    // A message cut short gives neither a message nor a refusal, whether it stops in the body (4
    // of 10 bytes), in a header's name or before the blank line. Empty input ends the same way.
    for (const std::string& input :
         {std::string("Content-Length: 10\r\n\r\n{\"a\""), std::string("Content-Len"),
          std::string("Content-Length: 10\r\n"), std::string()}) {
        EXPECT_TRUE(frames_of(input).empty()) << input;
    }
}

// An endless header line is taken from the input as it comes, never held whole.
TEST(DapFraming, EndlessHeaderLineIsNotHeld) {
    size_t served = 0;
    // 64 MiB, served without a single newline.
    const size_t total = 64u << 20;
    FrameReader reader([&served, total](char* into, size_t size) -> long {
        if (served >= total) return 0;
        const size_t n = std::min(size, total - served);
        std::memset(into, 'a', n);
        served += n;
        return static_cast<long>(n);
    });
    const Frame frame = reader.next();
    // The reader has to take all the input, not stop at the length limit. As the line never ends,
    // the result is End and not a refusal.
    EXPECT_EQ(served, total);
    EXPECT_EQ(frame.kind, Frame::Kind::End);
}

}  // namespace
}  // namespace app::dap
