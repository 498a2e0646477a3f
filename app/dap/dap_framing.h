#pragma once
// The framing of the Debug Adapter Protocol: each message is a header block of
// "Name: value" lines ended by an empty line, then Content-Length bytes of JSON. The
// reader takes its input in bounded pieces and holds at most one message, so a peer
// that sends a huge or endless header, or announces a body too large, is refused with
// a problem and the stream carries on with what follows.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace app::dap {

// Limits of one message. The body limit is far above anything an editor sends (a
// setBreakpoints for a large file is a few KiB) and keeps a hostile peer from making
// the adapter hold gigabytes.
constexpr size_t DAP_HEADER_LINE_MAX = 1024;
constexpr size_t DAP_HEADER_LINES_MAX = 16;
constexpr size_t DAP_BODY_MAX = 16u << 20;
constexpr size_t DAP_READ_PIECE = 64u << 10;

// Reads up to `size` bytes into `into`; 0 at the end of the input, negative on an error
// that ends it as well.
using ByteSource = std::function<long(char* into, size_t size)>;

struct Frame {
    enum class Kind {
        Message,  // `body` holds one message's JSON text
        Refused,  // the message was skipped; `problem` says why
        End,      // the input ended (a message cut short at the end is dropped)
    };
    Kind kind = Kind::End;
    std::string body;
    std::string problem;
};

class FrameReader {
  public:
    explicit FrameReader(ByteSource source) : source_(std::move(source)) {}
    Frame next();

  private:
    enum class Line { Got, TooLong, End };
    Line read_line(std::string& line);
    bool fill();
    bool skip(size_t count);
    Frame refuse_rest_of_header(std::string problem);

    ByteSource source_;
    std::string buffer_;
    size_t at_ = 0;  // first byte of buffer_ not yet taken
    bool ended_ = false;
};

// The frame of one message's JSON text.
std::string frame_message(std::string_view body);

}  // namespace app::dap
