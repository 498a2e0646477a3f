#pragma once
// What a host tool (nimbaro) learns of a script beyond what the device shows: the error
// that ended it, with the Lua functions that were active, and the bad arguments that
// script functions absorbed. Observing changes nothing the device does or prints: the
// facts are read from the Lua state without touching it, and the device's own error
// text still goes to its console.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace interpreter {

namespace debug {
class Debugger;
}

// A Lua function active at some moment, from the chunk's own debug information.
struct ScriptFrame {
    std::string source;  // the chunk's source name as recorded: "@games/race.lua", "=MAIN"
    int line = -1;       // the line running; -1 when the chunk carries no line information
    int line_defined = 0;
    std::string name;      // the name its caller used ("update"), empty when unknown
    std::string namewhat;  // "global", "local", "method", "field", "upvalue" or empty
    bool main_chunk = false;
    bool tail_call = false;  // it was entered by a tail call: its caller's frame is gone
};

enum class ScriptFailureKind {
    Error,          // a run-time error or one the script raised
    OutOfMemory,    // the memory limit or the device's heap refused an allocation
    StackOverflow,  // too many nested calls
};

struct ScriptFailure {
    bool while_loading = false;  // the chunk failed to load; it never ran
    ScriptFailureKind kind = ScriptFailureKind::Error;
    // The error value's text as the device prints it; for a value without text, what it
    // is ("a table value"). Empty for out-of-memory, which has the core's fixed text.
    std::string message;
    // Lua functions, innermost first. Of a very deep stack only both ends are kept:
    // frames [0, cut) are the innermost, [cut, size) the outermost, with
    // depth - size frames left out between them.
    std::vector<ScriptFrame> frames;
    size_t cut = 0;
    size_t depth = 0;  // Lua functions active in all
    size_t bytes_in_use = 0;
    unsigned memory_limit_kb = 0;  // 0: no limit
};

// A script function or an extra instruction that did less than the script may have meant:
// a wrong argument count, a value that is not a number, an index out of its range.
struct AbsorbedArgument {
    std::string function;  // as a script writes it: "g.pixl", "__dev.bitmap"
    std::string code;      // the kind of case, stable for one call site: "count", "arg 3", "page"
    std::string what;      // what was given and what the device made of it
    ScriptFrame where;     // the Lua function that made the call
};

class ScriptObserver {
  public:
    virtual ~ScriptObserver() = default;
    // The script ended by an error (also a load error); called before the device prints it.
    virtual void script_failed(const ScriptFailure& failure) = 0;
    // Asked once per run; when true the script functions report what they absorb, and
    // cost nothing extra otherwise.
    virtual bool wants_argument_warnings() const { return false; }
    virtual void argument_absorbed(const AbsorbedArgument&) {}
    // Asked once per run; when true, time_taken tells while the chunk runs where its
    // device time goes: instructions charged at a safe point, or time waited in halts,
    // with the Lua function running (line -1: none).
    virtual bool wants_profile() const { return false; }
    // Asked once per run; when true, memory_in_use tells at each safe point, and when the
    // chunk ends, the device bytes the Lua state holds, and picture_shown each grey
    // picture the script shows.
    virtual bool wants_stats() const { return false; }
    virtual void memory_in_use(size_t /*bytes*/, unsigned /*limit_kb*/) {}
    virtual void picture_shown() {}
    virtual void time_taken(const ScriptFrame&, uint64_t /*instruction_ns*/, uint64_t /*wait_ns*/) {
    }
    // Asked when each script's chunk starts: the debugger to attach to it, if any.
    virtual debug::Debugger* debugger() { return nullptr; }
};

}  // namespace interpreter
