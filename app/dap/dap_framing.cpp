/*
 * Cuts a byte stream into messages and puts the same framing on outgoing text. FrameReader::next
 * reads header lines through read_line, then copies the body; both draw on fill, which appends to
 * buffer_, while at_ marks how far it has been taken. Bytes that follow one message stay in
 * buffer_ for the next call, so one reader must serve the whole stream. A refused message still
 * moves at_ forward, and once ended_ is set the source is not asked again.
 */
#include "app/dap/dap_framing.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <optional>

namespace app::dap {

namespace {

constexpr std::string_view CONTENT_LENGTH = "Content-Length";

// Header names match in either letter case, so "content-length" counts too. The casts matter
// because std::tolower is undefined for negative char values.
bool same_name(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// A length of decimal digits only: no sign, no spaces inside, no overflow.
std::optional<size_t> parse_length(std::string_view text) {
    text = trimmed(text);
    if (text.empty() ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    size_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A run of digits too big for size_t sets error, so it is refused instead of wrapped.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// "Name: value" with a name of letters, digits and dashes.
bool is_header_line(std::string_view line) {
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    return std::all_of(line.begin(), line.begin() + colon, [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-';
    });
}

// Makes a peer's text fit for a one-line message: unprintable bytes become '?', and a 50-byte line
// shows its first 40 bytes and "...".
std::string shown(std::string_view line) {
    constexpr size_t SHOWN_MAX = 40;
    std::string out;
    for (char c : line.substr(0, SHOWN_MAX))
        out += std::isprint(static_cast<unsigned char>(c)) ? c : '?';
    if (line.size() > SHOWN_MAX) out += "...";
    return out;
}

}  // namespace

bool FrameReader::fill() {
    if (ended_) return false;
    // Taken bytes are dropped before more are appended. With unread bytes left, the move to the
    // front waits until more than 64 KiB has been taken, so it is not paid for on each read.
    if (at_ == buffer_.size()) {
        buffer_.clear();
        at_ = 0;
    } else if (at_ > DAP_READ_PIECE) {
        buffer_.erase(0, at_);
        at_ = 0;
    }
    const size_t old = buffer_.size();
    buffer_.resize(old + DAP_READ_PIECE);
    long got;
    do {
        got = source_(buffer_.data() + old, DAP_READ_PIECE);
    } while (got < 0 && errno == EINTR);
    buffer_.resize(old + (got > 0 ? static_cast<size_t>(got) : 0));
    // An error other than an interrupted read counts as the end of the input.
    if (got <= 0) ended_ = true;
    return got > 0;
}

// A line without its "\r\n" (or "\n"). One longer than the limit is taken whole from
// the input, never held: only the part after its end stays.
FrameReader::Line FrameReader::read_line(std::string& line) {
    bool too_long = false;
    for (;;) {
        const size_t end = buffer_.find('\n', at_);
        if (end != std::string::npos) {
            // The extra byte is room for the '\r', so 1024 bytes of text before "\r\n" still pass.
            if (!too_long && end - at_ <= DAP_HEADER_LINE_MAX + 1) {
                line.assign(buffer_, at_, end - at_);
                if (!line.empty() && line.back() == '\r') line.pop_back();
                at_ = end + 1;
                return Line::Got;
            }
            at_ = end + 1;
            return Line::TooLong;
        }
        // No newline yet and already past the limit: the bytes are dropped now, and too_long
        // remembers it, since the tail that arrives later may be short enough to look valid.
        if (buffer_.size() - at_ > DAP_HEADER_LINE_MAX + 1) {
            too_long = true;
            at_ = buffer_.size();
        }
        if (!fill()) return Line::End;
    }
}

bool FrameReader::skip(size_t count) {
    while (count > 0) {
        if (at_ == buffer_.size() && !fill()) return false;
        const size_t taken = std::min(count, buffer_.size() - at_);
        at_ += taken;
        count -= taken;
    }
    return true;
}

// The rest of a refused header block is read up to its empty line; its body, whose
// length is not to be trusted, is left to be refused as header lines in turn until a
// line that carries the next header is found.
Frame FrameReader::refuse_rest_of_header(std::string problem) {
    std::string line;
    for (;;) {
        const Line got = read_line(line);
        // A too-long line does not end the block. The end of the input does, and the refusal is
        // still returned before a later call reports End.
        if (got == Line::End || (got == Line::Got && line.empty())) break;
    }
    return Frame{Frame::Kind::Refused, {}, std::move(problem)};
}

Frame FrameReader::next() {
    size_t length = 0;
    bool has_length = false;
    size_t lines = 0;
    std::string line;
    for (;;) {
        const Line got = read_line(line);
        if (got == Line::End) return Frame{};
        if (got == Line::TooLong)
            return refuse_rest_of_header("a header line is longer than " +
                                         std::to_string(DAP_HEADER_LINE_MAX) + " bytes");
        if (line.empty()) {
            if (lines == 0) continue;  // blank lines between messages
            break;
        }
        if (++lines > DAP_HEADER_LINES_MAX)
            return refuse_rest_of_header("a header has more than " +
                                         std::to_string(DAP_HEADER_LINES_MAX) + " lines");
        if (!is_header_line(line)) {
            // What is left of a refused message's body runs into the next header's first
            // line: the header starts again there.
            const size_t resumed = line.find(CONTENT_LENGTH);
            // For the line {"a":1}Content-Length: 20 the text before the name is cut off, and the
            // line count and any length seen before start afresh. A match at position 0 means the
            // header itself is malformed, so it is refused.
            if (resumed != std::string::npos && resumed > 0) {
                line.erase(0, resumed);
                lines = 1;
                has_length = false;
            } else {
                return refuse_rest_of_header("not a header line: \"" + shown(line) + "\"");
            }
        }
        const size_t split = line.find(':');
        const std::string_view name = trimmed(std::string_view(line).substr(0, split));
        if (!same_name(name, CONTENT_LENGTH)) continue;  // Content-Type and others
        const auto value = parse_length(std::string_view(line).substr(split + 1));
        if (!value) {
            return refuse_rest_of_header("Content-Length is not a length: \"" +
                                         shown(std::string_view(line).substr(split + 1)) + "\"");
        }
        // A repeated header with the same number passes; 5 and then 6 leaves no way to tell where
        // the body ends.
        if (has_length && length != *value)
            return refuse_rest_of_header("two different Content-Length headers");
        length = *value;
        has_length = true;
    }
    if (!has_length) return Frame{Frame::Kind::Refused, {}, "a header without Content-Length"};
    if (length > DAP_BODY_MAX) {
        const std::string problem = "a message of " + std::to_string(length) +
                                    " bytes is larger than the " +
                                    std::to_string(DAP_BODY_MAX >> 20) + " MiB allowed";
        // Reading past the announced bytes puts at_ on the next header, so only this message is
        // lost.
        if (!skip(length)) return Frame{};
        return Frame{Frame::Kind::Refused, {}, problem};
    }
    Frame frame{Frame::Kind::Message, {}, {}};
    frame.body.reserve(length);
    size_t left = length;
    while (left > 0) {
        if (at_ == buffer_.size() && !fill()) return Frame{};
        const size_t taken = std::min(left, buffer_.size() - at_);
        frame.body.append(buffer_, at_, taken);
        at_ += taken;
        left -= taken;
    }
    return frame;
}

std::string frame_message(std::string_view body) {
    // The length counts bytes, not characters: the body {} is announced as 2.
    std::string out = std::string(CONTENT_LENGTH) + ": " + std::to_string(body.size()) + "\r\n\r\n";
    out.append(body);
    return out;
}

}  // namespace app::dap
