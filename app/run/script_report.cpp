#include "app/run/script_report.h"

#include <cctype>
#include <sstream>
#include <utility>
#include <vector>

#include "platform/host/host_file.h"

namespace app {

namespace {

using interpreter::ScriptFailure;
using interpreter::ScriptFailureKind;
using interpreter::ScriptFrame;

// So many active functions that they, not the data, are what filled the memory.
constexpr size_t DEEP_STACK = 200;

std::string source_line(const std::string& text, int line) {
    if (line < 1) return {};
    size_t start = 0;
    for (int l = 1; l < line; ++l) {
        start = text.find('\n', start);
        if (start == std::string::npos) return {};
        ++start;
    }
    size_t end = text.find('\n', start);
    std::string result = text.substr(start, end == std::string::npos ? end : end - start);
    if (!result.empty() && result.back() == '\r') result.pop_back();
    return result;
}

// The line, with tabs as single spaces so the marker lines up, and a marker under its
// text (the chunk records lines, not columns).
std::string quoted_line(int number, std::string line) {
    for (char& c : line)
        if (c == '\t') c = ' ';
    const size_t first = line.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    const size_t last = line.find_last_not_of(' ');
    const std::string gutter = std::to_string(number);
    std::string out = " " + gutter + " | " + line + "\n";
    out += " " + std::string(gutter.size(), ' ') + " | " + std::string(first, ' ') + "^" +
           std::string(last - first, '~') + "\n";
    return out;
}

std::string position(const ScriptFrame& frame) {
    std::string where = source_display_name(frame.source);
    if (frame.line > 0) where += ":" + std::to_string(frame.line);
    return where;
}

std::string function_label(const ScriptFrame& frame) {
    if (frame.main_chunk) return "main chunk";
    if (!frame.name.empty()) {
        std::string kind = frame.namewhat.empty() ? "function" : frame.namewhat + " function";
        return kind + " '" + frame.name + "'";
    }
    return "function defined at line " + std::to_string(frame.line_defined);
}

// Whether `shown` names the source `full`: the device shows a long source name by its
// last part after "...", so a message's position may carry only the end of the path.
bool names_source(const std::string& shown, const std::string& full) {
    if (shown == full) return true;
    if (shown.size() <= 3 || shown.compare(0, 3, "...") != 0) return false;
    const size_t kept = shown.size() - 3;
    return full.size() >= kept && full.compare(full.size() - kept, kept, shown, 3, kept) == 0;
}

// The message without a leading "SOURCE:LINE: " that names the innermost frame, which
// the report puts in front itself.
std::string bare_message(const std::string& message, const ScriptFrame& frame) {
    const std::string name = source_display_name(frame.source);
    if (frame.line <= 0) {
        const std::string prefix = name + ": ";
        return message.compare(0, prefix.size(), prefix) == 0 ? message.substr(prefix.size())
                                                              : message;
    }
    const std::string line_part = ":" + std::to_string(frame.line) + ": ";
    for (size_t at = message.find(line_part); at != std::string::npos;
         at = message.find(line_part, at + 1)) {
        if (names_source(message.substr(0, at), name)) return message.substr(at + line_part.size());
    }
    return message;
}

// A message that names another position ("race.lua:7: ..." raised with a level) keeps it.
bool names_a_position(const std::string& message) {
    const size_t colon = message.find(':');
    if (colon == std::string::npos || colon == 0) return false;
    size_t i = colon + 1;
    const size_t digits = i;
    while (i < message.size() && std::isdigit(static_cast<unsigned char>(message[i]))) ++i;
    return i > digits && i + 1 < message.size() && message[i] == ':' && message[i + 1] == ' ';
}

std::string headline(const ScriptFailure& failure, const ScriptFrame* top) {
    switch (failure.kind) {
        case ScriptFailureKind::OutOfMemory: {
            std::string text = "out of memory: " + std::to_string(failure.bytes_in_use) +
                               " bytes of device memory in use";
            if (failure.memory_limit_kb)
                text += ", the limit is " + std::to_string(failure.memory_limit_kb) + " KiB";
            if (failure.depth >= DEEP_STACK)
                text += " (" + std::to_string(failure.depth) +
                        " Lua functions active: too deep a recursion?)";
            return text;
        }
        case ScriptFailureKind::StackOverflow:
            return "stack overflow: " + std::to_string(failure.depth) +
                   " Lua functions active (too deep a recursion?)";
        case ScriptFailureKind::Error:
            break;
    }
    return top ? bare_message(failure.message, *top) : failure.message;
}

}  // namespace

// Lua source is text of any length a person writes; far below this. A chunk may name
// anything: only a plausible regular file is read, so a FIFO or a device named there
// neither blocks nor floods the memory.
std::string read_named_source(const std::string& path) {
    constexpr uint64_t MAX_SOURCE_BYTES = 16u << 20;
    const platform::HostRead file = platform::host_read_file(path, MAX_SOURCE_BYTES, "a source");
    return file.ok() ? std::string(file.bytes.begin(), file.bytes.end()) : std::string();
}

std::string source_display_name(const std::string& source) {
    if (!source.empty() && (source[0] == '@' || source[0] == '=')) return source.substr(1);
    return source;
}

std::string format_failure(const ScriptFailure& failure,
                           std::string (*read_source)(const std::string& path)) {
    const ScriptFrame* top = failure.frames.empty() ? nullptr : &failure.frames.front();
    const std::string where = top ? position(*top) : "";
    const std::string message = headline(failure, top);
    std::string out;
    if (failure.while_loading || !top || names_a_position(message)) {
        out = message + "\n";
    } else {
        out = where + ": " + message + "\n";
    }
    if (top && !top->source.empty() && top->source[0] == '@') {
        const std::string text = read_source(top->source.substr(1));
        if (!text.empty()) out += quoted_line(top->line, source_line(text, top->line));
    }
    if (failure.frames.empty()) return out;
    out += "traceback:\n";
    for (size_t i = 0; i < failure.frames.size(); ++i) {
        if (i == failure.cut && failure.cut < failure.frames.size()) {
            out += "  ... (" + std::to_string(failure.depth - failure.frames.size()) + " more)\n";
        }
        const ScriptFrame& frame = failure.frames[i];
        out += "  " + position(frame) + ": in " + function_label(frame) + "\n";
        if (frame.tail_call) out += "  (a tail call: its caller is gone)\n";
    }
    return out;
}

void ScriptReport::write(const std::string& text) {
    if (held_) {
        pending_ += text;
        return;
    }
    if (text.empty()) return;
    if (mid_line_ && mid_line_()) std::fputc('\n', out_);
    std::fputs(text.c_str(), out_);
    std::fflush(out_);
}

void ScriptReport::release() {
    held_ = false;
    write(std::exchange(pending_, {}));
}

void ScriptReport::script_failed(const ScriptFailure& failure) {
    if (!failure.while_loading) ended_by_error_ = true;
    write(format_failure(failure, read_named_source));
}

void ScriptReport::argument_absorbed(const interpreter::AbsorbedArgument& argument) {
    const std::string where = argument.where.source.empty() ? "?" : position(argument.where);
    if (!warned_.insert(where + " " + argument.function + " " + argument.code).second) return;
    write(where + ": warning: " + argument.function + ": " + argument.what + "\n");
}

}  // namespace app
