#pragma once
// A debugger for one script run in device time. The host tool (nimbaro's key interface,
// the debug adapter) makes a Debugger with a DebugClient, sets breakpoints and hands it
// to the run through its ScriptObserver (ScriptObserver::debugger); the interpreter
// attaches it to the Lua state while the chunk runs.
//
// While a debugger is attached the virtual machine checks before every instruction
// whether to stop: at a breakpoint's line, at the end of a step, at a pause request, at
// an instruction count, or when an error escapes the script. When it stops it calls the
// client's `stopped' on the thread that runs the device and waits for its answer: the
// device does nothing meanwhile, so virtual time stands still, and the run goes on from
// exactly where it was. Everything the client reads while stopped is read raw from the
// state and the machine's memory: nothing is allocated in the device's heap, the Lua
// stack does not grow, the collector does not run, and no string is made in the state.
//
// The instruction count is the debugger's clock: the virtual-machine instructions run
// since the chunk started (the main function's first instruction is instruction 0).
// It is exact and the same at the same point of another run with the same store, seed
// and key timeline, which is what stepping back by running again relies on.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/lcd/lcd.h"

struct lua_State;

namespace interpreter {

struct Host;

namespace debug {

enum class StopReason {
    Entry,        // the chunk's first line, when asked to stop there
    Breakpoint,   // a breakpoint's line (and its condition held, or failed: see message)
    Step,         // a step in, over or out ended
    Pause,        // request_pause was called
    Error,        // an error is escaping the script; the device's error path has not run
    Instruction,  // the instruction count set with stop_at_instruction was reached
};

const char* stop_reason_name(StopReason reason);  // "entry", "breakpoint", ...

// A source line. `file' is the chunk's source name without its '@' ("games/race.lua").
struct SourceLine {
    std::string file;
    int line = -1;  // -1: the chunk carries no line information
};

struct StopEvent {
    StopReason reason = StopReason::Step;
    SourceLine where;
    // Error: the error's text as the device prints it. Breakpoint: why its condition
    // could not be evaluated, when it could not (the debugger stops then).
    std::string message;
    uint64_t instruction_count = 0;
    // Where the line that ran before this one began, in instructions: the target for a
    // step back (stop_at_instruction in a new run). For a stop in the middle of a line
    // (in a caller after a return, at an error, at a pause), where this line began.
    // Equal to instruction_count when no line ran before.
    uint64_t previous_line_start = 0;
};

// A breakpoint matches a chunk whose file is `file' or ends with "/" + `file'.
struct Breakpoint {
    std::string file;
    int line = 0;
    std::string condition;  // empty: always; else an expression (see evaluate)
};

// One Lua function active while stopped, innermost first.
struct StackFrame {
    SourceLine where;
    std::string function;  // the name its caller used, "main chunk", or "?"
    int line_defined = 0;
    bool tail_call = false;  // entered by a tail call: its caller's frame is gone
};

// A value for display. Tables have a reference (> 0) that `children' expands, valid until
// the run goes on. Strings are quoted, escaped (\n, \", \ddd) and cut to their first 64
// bytes ("...": cut). Numbers read as the device's tostring gives them.
struct Variable {
    std::string name;   // a local's or upvalue's name; a field's key ("x", "[3]")
    std::string type;   // "nil", "boolean", "number", "string", "table", "function", ...
    std::string value;  // "12.5", "\"hi\\n\"", "table: 0E3A (3 fields)", "function: 0F10"
    uint32_t reference = 0;
    size_t children = 0;  // fields a table holds
};

// What an expression gave: a value, or why it could not be evaluated.
struct Evaluation {
    bool ok = false;
    Variable value;     // when ok (its name is the expression)
    std::string error;  // when not
};

struct MemoryFigures {
    size_t bytes_in_use = 0;  // device bytes the Lua state holds (as collectgarbage counts)
    size_t high_water = 0;    // the most seen at any instruction since the chunk started
    unsigned limit_kb = 0;    // the memory limit; 0: none
    size_t heap_used = 0;     // the data segment heap's blocks in use, headers included
};

// A named stretch of device memory for the hex view.
struct MemoryArea {
    std::string name;  // "page0".."page6", "screen", "handoff", "workfile", "saves1".."saves3"
    uint32_t linear = 0;
    uint32_t length = 0;
};

// The LCD while stopped: what it shows and each screen page drawn as a picture.
struct LcdPictures {
    bool grey = false;             // plane layout (grey mode)
    platform::LcdImage shown{};    // the frame the LCD shows now, exact
    platform::LcdImage blended{};  // as the eye sees it (grey planes blended)
    // Grey mode: the two frames the LCD alternates between (front plane pages 0/2/4 and
    // the same planes 0x800 further); mono: the shown page twice.
    std::array<platform::LcdImage, 2> planes{};
    std::array<platform::LcdImage, 7> pages{};  // pages 0..6 each drawn as a mono page
};

// What a client reads while the run is stopped. Valid only inside DebugClient::stopped.
class PausedView {
  public:
    virtual ~PausedView() = default;
    virtual uint64_t instruction_count() const = 0;
    virtual std::vector<StackFrame> stack() const = 0;
    // Of frame `frame' of stack() (0: innermost); empty for a frame that does not exist.
    virtual std::vector<Variable> locals(size_t frame) const = 0;
    virtual std::vector<Variable> upvalues(size_t frame) const = 0;
    virtual std::vector<Variable> globals() const = 0;
    // The fields of the table with this reference, array part first; empty when unknown.
    virtual std::vector<Variable> children(uint32_t reference) const = 0;
    // A read-only expression in the scope of `frame': names (local, then upvalue, then
    // global), field access (a.b, a[k]), numbers in the device's 32-bit float arithmetic
    // (+ - * / % ^, unary -), string literals, .., comparisons, and/or/not, #, nil/true/
    // false and parentheses. No calls, no metamethods, nothing allocated in the state.
    virtual Evaluation evaluate(std::string_view expression, size_t frame) const = 0;
    // The three `g' save slots, 256 numbers each; nullopt for a slot the script has not.
    virtual std::array<std::optional<std::array<float, 256>>, 3> save_slots() const = 0;
    virtual MemoryFigures memory() const = 0;
    virtual LcdPictures lcd() const = 0;
    // Device memory from a linear address (wrapping at 1 MiB).
    virtual std::vector<uint8_t> read_memory(uint32_t linear, size_t length) const = 0;
    // The named areas (MemoryArea), and one by its name.
    virtual std::vector<MemoryArea> areas() const = 0;
    virtual std::optional<MemoryArea> area(std::string_view name) const = 0;
    // The source lines of a file when the client gave them (Debugger::set_source).
    virtual const std::vector<std::string>* source(std::string_view file) const = 0;
};

// How the run goes on after a stop.
enum class Resume {
    Continue,
    StepIn,    // to the next line, in whatever function, or to the caller on a return
    StepOver,  // to the next line of this function, or of its caller once it returns
    StepOut,   // to the caller, just after this function returns
};

class DebugClient {
  public:
    virtual ~DebugClient() = default;
    // The run stopped. Read what is needed through `view', then say how to go on; the
    // device waits (in virtual time nothing passes) until this returns. It may change the
    // debugger's breakpoints and settings meanwhile.
    virtual Resume stopped(const StopEvent& event, const PausedView& view) = 0;
    // The chunk of a new script run starts (attach) or the run ended (detach).
    virtual void run_started() {}
    virtual void run_ended() {}
};

class Debugger {
  public:
    explicit Debugger(DebugClient& client);
    ~Debugger();
    Debugger(const Debugger&) = delete;
    Debugger& operator=(const Debugger&) = delete;

    // Breakpoints: all at once, or one at a time. A condition that does not parse is
    // kept and reported (StopEvent::message) when its line is reached.
    void set_breakpoints(std::vector<Breakpoint> breakpoints);
    // Replaces the breakpoints of one file (as an editor sends them).
    void set_file_breakpoints(const std::string& file, std::vector<Breakpoint> breakpoints);
    // Sets a breakpoint on the line, or clears the one there; true when one is set now.
    bool toggle_breakpoint(const std::string& file, int line);
    const std::vector<Breakpoint>& breakpoints() const;

    void set_break_on_error(bool on);
    void set_stop_on_entry(bool on);
    // Stop when the instruction count reaches `count' (the instruction with that number
    // has not run yet); nullopt: never. Breakpoints still stop first if met before.
    void stop_at_instruction(std::optional<uint64_t> count);
    // Breakpoints off (a re-run to an instruction count that must not stop on the way).
    void set_breakpoints_enabled(bool on);

    // From any thread: stop before the next instruction the script runs.
    void request_pause();

    // The file's source lines, for the client's views (PausedView::source).
    void set_source(const std::string& file, std::vector<std::string> lines);

    uint64_t instruction_count() const;
    bool attached() const;

    // The interpreter's side: the chunk of a script run starts running in L, and ends.
    void attach(Host& host, lua_State* L);
    void detach();

    struct Engine;  // the per-instruction check and the views (debugger.cpp)

  private:
    std::unique_ptr<Engine> engine_;
};

}  // namespace debug
}  // namespace interpreter
