/*
 * Halts a running script between two virtual-machine instructions, shows its state to a client and
 * resumes it as the client asks. attach installs two hooks in the core: one passes every
 * instruction to Engine::step, the other sees errors that no script call will catch. Both lead to
 * Engine::stop, which collects the frames and calls the client; the client reads through
 * PausedView while that call lasts, and its answer sets the step mode that later instructions are
 * tested against. What is handed out by reference number belongs to that one stop. detach restores
 * the earlier hooks and must come before the Lua state goes away.
 */
#include "interpreter/debug/debugger.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>

#include "devlib/handoff_map.h"
#include "devlib/screen_map.h"
#include "interpreter/core/ldevdebug.h"
#include "interpreter/core/ldevice.h"
#include "interpreter/debug/expression.h"
#include "interpreter/debug/value_text.h"
#include "interpreter/diagnostics/error_watch.h"
#include "interpreter/host/host.h"
#include "interpreter/host/work_file.h"
#include "scriptapi/slot_entry.h"

namespace interpreter::debug {

const char* stop_reason_name(StopReason reason) {
    switch (reason) {
        case StopReason::Entry:
            return "entry";
        case StopReason::Breakpoint:
            return "breakpoint";
        case StopReason::Step:
            return "step";
        case StopReason::Pause:
            return "pause";
        case StopReason::Error:
            return "error";
        case StopReason::Instruction:
            return "instruction";
    }
    return "?";
}

namespace {

// Drops the one-character mark Lua puts before a chunk name: "@game/main.lua" gives
// "game/main.lua". A name without a mark is kept whole, and a null one becomes "?".
std::string file_of(const char* source) {
    if (!source) return "?";
    if (*source == '@' || *source == '=') ++source;
    return source;
}

// Equal names match, and so does a shorter asked name that ends the chunk's path at a slash:
// "src/main.lua" matches "main.lua", "domain.lua" does not. The test works one way, so callers
// that don't know which name is longer try both orders. The size comparison comes first to keep
// the subtraction from wrapping.
bool same_file(std::string_view chunk, std::string_view asked) {
    if (chunk == asked) return true;
    return chunk.size() > asked.size() && chunk.substr(chunk.size() - asked.size()) == asked &&
           chunk[chunk.size() - asked.size() - 1] == '/';
}

// The function a frame runs, when the core can say: a Lua function, or the main chunk.
struct FrameRef {
    StackFrame frame;
    // The core's own index of the call, which the ldev_debug functions take. It can't be derived
    // from the position in `frames', because read_frames leaves some levels out.
    int ci = 0;
};

enum class StepMode { None, In, Over, Out };

}  // namespace

// Serves as the client's view and as the name scope of the expression evaluator, so both read the
// same frames. L and host are null while detached, and the reading methods need them set.
struct Debugger::Engine final : PausedView, ExpressionScope {
    explicit Engine(DebugClient& c) : client(c) {}

    DebugClient& client;
    std::vector<Breakpoint> breakpoints;
    bool breakpoints_enabled = true;
    bool break_on_error = false;
    bool stop_on_entry = false;
    std::optional<uint64_t> target;
    // Atomic so that another thread can ask for a pause while the script runs. The other settings
    // are plain fields and have no such protection.
    std::atomic<bool> pause{false};
    std::map<std::string, std::vector<std::string>, std::less<>> sources;

    Host* host = nullptr;
    lua_State* L = nullptr;
    // The observer found at attach: on_error calls it after its own work, and detach puts it back.
    LdevErrorFn passed_on = nullptr;
    void* passed_on_user = nullptr;

    // Instructions finished since attach. It grows after a possible stop, so during a stop it is
    // the zero-based number of the instruction about to run.
    uint64_t count = 0;
    uint64_t line_start = 0;
    uint64_t previous_line_start = 0;
    bool entry_pending = false;
    // Sampled before each instruction, so memory taken and released within one instruction doesn't
    // show.
    size_t high_water = 0;

    // What was last seen running at one call level. new_line compares it with the next instruction
    // there to tell a fresh call from one that goes on.
    struct Activation {
        const void* function = nullptr;
        int tailcalls = -1;
        int last_pc = -1;
        int last_line = -1;
    };
    std::vector<Activation> activations;  // by call level
    StepMode mode = StepMode::None;
    int step_depth = 0;

    // While stopped.
    std::vector<FrameRef> frames;
    // Raw addresses, usable because the script stands still during a stop; stop() empties the list
    // before the script can free a table.
    mutable std::vector<const void*> tables;  // reference - 1
    mutable std::map<const void*, uint32_t> table_refs;
    // The evaluator's store for strings. A deque leaves existing elements in place as it grows at
    // the end, so views of earlier strings stay valid.
    mutable std::deque<std::string> strings;

    // ---- the check before each instruction ----
    static void on_point(lua_State*, void* user, const LdevDebugPoint& p) {
        static_cast<Engine*>(user)->step(p);
    }

    // Says whether this instruction begins a line and records it for the next comparison. A
    // caller's record survives while its callee runs, so coming back into the middle of a line is
    // not taken for a new one.
    bool new_line(const LdevDebugPoint& p) {
        const size_t level = size_t(p.depth);
        // Shrinking forgets the calls that have returned, so a later call at the same level starts
        // from an empty record and counts as entered.
        if (activations.size() != level + 1) activations.resize(level + 1);
        Activation& a = activations[level];
        bool line = false;
        if (a.function != p.function || a.tailcalls != p.tailcalls) {
            line = true;  // a function entered here
            a.function = p.function;
            a.tailcalls = p.tailcalls;
        } else {
            line = p.pc <= a.last_pc || p.line != a.last_line;
        }
        a.last_pc = p.pc;
        a.last_line = p.line;
        return line;
    }

    // The first entry in list order that fits line and file is the one whose condition gets
    // tested. Lines are compared first because that is cheap and rules out most instructions.
    const Breakpoint* breakpoint_at(const LdevDebugPoint& p) const {
        if (!breakpoints_enabled) return nullptr;
        std::optional<std::string> file;  // made only when a line matches
        for (const Breakpoint& b : breakpoints) {
            if (b.line != p.line) continue;
            if (!file) file = file_of(p.source);
            if (same_file(*file, b.file)) return &b;
        }
        return nullptr;
    }

    // Runs before each instruction. The first reason found wins, in the order pause, instruction
    // count, entry, breakpoint, step; the later tests are then skipped, so a pause also spares the
    // evaluation of a condition.
    void step(const LdevDebugPoint& p) {
        const size_t bytes = ldev_debug_bytes(L);
        if (bytes > high_water) high_water = bytes;
        const bool line = new_line(p);
        if (line) {
            // The old start must be saved before it is overwritten. With lines begun at 10 and 14,
            // a new one at 19 leaves 14 as previous and 19 as current.
            previous_line_start = line_start;
            line_start = count;
        }
        std::optional<StopReason> reason;
        std::string message;
        // Read before it is cleared: a plain load is all most instructions need.
        if (pause.load(std::memory_order_relaxed) && pause.exchange(false))
            reason = StopReason::Pause;
        // Tests for equality, so a count already passed doesn't match during this run. The target
        // is dropped once hit; attach leaves it alone, so it can be set before a run begins.
        if (!reason && target && count == *target) {
            reason = StopReason::Instruction;
            target.reset();
        }
        if (!reason && line && entry_pending) reason = StopReason::Entry;
        if (!reason && line) {
            if (const Breakpoint* b = breakpoint_at(p)) {
                if (condition_holds(*b, message)) reason = StopReason::Breakpoint;
            }
        }
        if (!reason && mode != StepMode::None) {
            // Asked at depth 3, a step over lets depth 4 run, then stops at the next line at depth
            // 3 or at the first instruction at depth 2, even in mid-line. Step out waits for depth
            // 2; step in takes any new line.
            const bool returned = p.depth < step_depth;
            if ((mode == StepMode::In && (line || returned)) ||
                (mode == StepMode::Over && (returned || (line && p.depth <= step_depth))) ||
                (mode == StepMode::Out && returned))
                reason = StopReason::Step;
        }
        // The first instruction after attach counts as a new line because no activation is
        // recorded yet, so entry is decided there and the flag has no use afterwards.
        entry_pending = false;
        if (reason) stop(*reason, SourceLine{file_of(p.source), p.line}, message, p.depth, line);
        ++count;
    }

    // An unparsable or failing condition stops too, with the reason in `message'.
    bool condition_holds(const Breakpoint& b, std::string& message) {
        if (b.condition.empty()) return true;
        // Only the running function's scope is needed: no names, no other frames.
        lua_Debug ar;
        // A temporary single frame, there so that name() can look up variables through
        // current_frame. It is cleared again before stop() builds the full list.
        frames.assign(1, FrameRef{});
        if (lua_getstack(L, 0, &ar)) frames[0].ci = ar.i_ci;
        std::deque<std::string> scratch;
        current_frame = 0;
        // Every way of setting a breakpoint parses its condition; parse here only if not.
        std::optional<ParsedExpression> unparsed;
        const ParsedExpression* parsed = b.parsed.get();
        // `parsed' may point into `unparsed', which is therefore declared outside the branch and
        // lives until the evaluation is over.
        if (!parsed) parsed = &unparsed.emplace(b.condition);
        const ExpressionResult r = evaluate_expression(*parsed, *this, scratch);
        frames.clear();
        if (!r.ok) {
            message = "condition '" + b.condition + "': " + r.error;
            return true;
        }
        return is_true(r.value);
    }

    // A stop in the middle of a line (back in a caller after a return, at an error, at a
    // pause) steps back to the start of that line; one at a line's start, to the start
    // of the line before.
    // `where` by default: the innermost frame's line.
    void stop(StopReason reason, std::optional<SourceLine> where, std::string message, int depth,
              bool at_line_start) {
        // Must precede the call to the client, since stack, locals, upvalues, globals and name all
        // read this list.
        frames = read_frames();
        StopEvent event;
        event.reason = reason;
        if (where)
            event.where = std::move(*where);
        else if (!frames.empty())
            event.where = frames.front().frame.where;
        event.message = std::move(message);
        event.instruction_count = count;
        // With lines begun at 14 and 19, a stop at 19 itself reports 14, while a stop at 22 within
        // the same line reports 19.
        event.previous_line_start = at_line_start ? previous_line_start : line_start;
        // The script waits inside this call until the client answers. Everything cleared below was
        // valid just for its duration: a reference kept from this stop may name another table, or
        // none, at the next.
        const Resume resume = client.stopped(event, *this);
        frames.clear();
        tables.clear();
        table_refs.clear();
        strings.clear();
        // Stored for every answer, though it matters just for the step modes, which compare later
        // depths with it.
        step_depth = depth;
        switch (resume) {
            case Resume::Continue:
                mode = StepMode::None;
                break;
            case Resume::StepIn:
                mode = StepMode::In;
                break;
            case Resume::StepOver:
                mode = StepMode::Over;
                break;
            case Resume::StepOut:
                mode = StepMode::Out;
                break;
        }
    }

    // ---- break on error ----
    static void on_error(lua_State* L, void* user, int status) {
        auto* e = static_cast<Engine*>(user);
        if (e->break_on_error) e->error_stop(status);
        if (e->passed_on) e->passed_on(L, e->passed_on_user, status);
    }

    void error_stop(int status) {
        std::string message = error_message(L, status);
        if (message.empty()) message = "not enough memory";
        // No position is passed because the error may come from a C function; stop() then takes
        // the innermost Lua frame's line. Passing false makes the step-back target the start of
        // the line that failed.
        stop(StopReason::Error, std::nullopt, message, 0, false);
        mode = StepMode::None;  // the error unwinds whatever was asked
    }

    // ---- reading while stopped ----
    std::vector<FrameRef> read_frames() const {
        std::vector<FrameRef> out;
        lua_Debug ar;
        for (int level = 0; lua_getstack(L, level, &ar); ++level) {
            lua_getinfo(L, "Snl", &ar);
            // Lua reports a caller replaced by a tail call as a level of its own with nothing to
            // inspect. It becomes a mark on the frame listed just before it, or is dropped when
            // there is none.
            if (std::strcmp(ar.what, "tail") == 0) {
                if (!out.empty()) out.back().frame.tail_call = true;
                continue;
            }
            const bool main = std::strcmp(ar.what, "main") == 0;
            if (!main && std::strcmp(ar.what, "Lua") != 0) continue;
            FrameRef f;
            f.ci = ar.i_ci;
            f.frame.where = {file_of(ar.source), ar.currentline};
            f.frame.function = main ? "main chunk" : (ar.name ? ar.name : "?");
            f.frame.line_defined = ar.linedefined;
            out.push_back(std::move(f));
        }
        return out;
    }

    // Describes one value without descending into it: a table gets a reference that children() can
    // open later, so tables that contain themselves cause no endless walk. Counting the fields
    // does visit every slot, which takes time on large tables.
    Variable variable(std::string name, const LdevDebugValue& v) const {
        Variable out;
        out.name = std::move(name);
        out.type = type_name(v.type);
        out.value = value_text(v, precision());
        if (v.type == LUA_TTABLE && v.object) {
            // References are one-based, leaving 0 to mean no table. The third distinct table gets
            // 3 and sits at tables[2]; meeting it again finds the same entry and returns 3 once
            // more.
            auto [it, fresh] = table_refs.emplace(v.object, uint32_t(tables.size() + 1));
            if (fresh) tables.push_back(v.object);
            out.reference = it->second;
            size_t n = 0;
            LdevDebugValue key, value;
            for (size_t s = 0, end = ldev_debug_table_slots(v.object); s < end; ++s)
                if (ldev_debug_table_slot(L, v.object, s, &key, &value)) ++n;
            out.children = n;
            out.value += " (" + std::to_string(n) + (n == 1 ? " field)" : " fields)");
        }
        return out;
    }

    // Shows a key much as a script would write it: a string of letters, digits and underscores
    // that doesn't start with a digit stands bare, as in count. Other keys, among them the empty
    // string, go in brackets, so the number 1 gives [1].
    std::string key_text(const LdevDebugValue& key) const {
        if (key.type == LUA_TSTRING) {
            std::string_view s(key.bytes, key.length);
            const bool plain = !s.empty() && !std::isdigit(static_cast<unsigned char>(s[0])) &&
                               std::all_of(s.begin(), s.end(), [](char c) {
                                   return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
                               });
            if (plain) return std::string(s);
        }
        return "[" + value_text(key, precision()) + "]";
    }

    // Walks the slots and takes the occupied ones. Sorting compares the names as text, so [10]
    // comes before [2]; unsorted, the fields keep the table's slot order.
    std::vector<Variable> fields(const void* table, bool sorted) const {
        std::vector<Variable> out;
        LdevDebugValue key, value;
        for (size_t s = 0, end = ldev_debug_table_slots(table); s < end; ++s)
            if (ldev_debug_table_slot(L, table, s, &key, &value))
                out.push_back(variable(key_text(key), value));
        if (sorted)
            std::stable_sort(out.begin(), out.end(),
                             [](const Variable& a, const Variable& b) { return a.name < b.name; });
        return out;
    }

    // PausedView
    uint64_t instruction_count() const override { return count; }

    std::vector<StackFrame> stack() const override {
        std::vector<StackFrame> out;
        for (const FrameRef& f : frames) out.push_back(f.frame);
        return out;
    }

    // Locals are numbered from 1 and the loop ends at the first number the core rejects. A name
    // declared again in an inner block appears once for each live declaration.
    std::vector<Variable> locals(size_t frame) const override {
        std::vector<Variable> out;
        if (frame >= frames.size()) return out;
        const char* name = nullptr;
        LdevDebugValue v;
        for (int n = 1; ldev_debug_local(L, frames[frame].ci, n, &name, &v); ++n)
            if (name[0] != '(') out.push_back(variable(name, v));  // not the loops' own
        return out;
    }

    std::vector<Variable> upvalues(size_t frame) const override {
        std::vector<Variable> out;
        if (frame >= frames.size()) return out;
        const char* name = nullptr;
        LdevDebugValue v;
        for (int n = 1; ldev_debug_upvalue(L, frames[frame].ci, n, &name, &v); ++n)
            out.push_back(variable(name, v));
        return out;
    }

    std::vector<Variable> globals() const override {
        // A function in this Lua can have its own environment, so these are the globals seen by
        // the innermost frame, not necessarily those of the main chunk.
        const int ci = frames.empty() ? 0 : frames.front().ci;
        const LdevDebugValue env = ldev_debug_environment(L, ci);
        if (env.type != LUA_TTABLE) return {};
        return fields(env.object, true);
    }

    std::vector<Variable> children(uint32_t reference) const override {
        // Rejects 0 and numbers beyond this stop's list, such as ones remembered from an earlier
        // stop.
        if (reference == 0 || reference > tables.size()) return {};
        // The address is passed by value, which matters because variable() may append to `tables'
        // and move its storage during the walk.
        return fields(tables[reference - 1], false);
    }

    // ExpressionScope, in the frame `current_frame'
    mutable size_t current_frame = 0;
    // Resolves a name as Lua scoping does: locals, then upvalues, then the environment. The local
    // loop runs to its end instead of stopping at the first match: with x = 1 outside and x = 2 in
    // an inner block, the later one replaces the earlier and 2 is found.
    LdevDebugValue name(std::string_view wanted) const override {
        if (current_frame < frames.size()) {
            const int ci = frames[current_frame].ci;
            const char* name = nullptr;
            LdevDebugValue v, found;
            bool have = false;
            for (int n = 1; ldev_debug_local(L, ci, n, &name, &v); ++n)
                if (wanted == name) found = v, have = true;  // the innermost one wins
            if (have) return found;
            for (int n = 1; ldev_debug_upvalue(L, ci, n, &name, &v); ++n)
                if (wanted == name) return v;
            const LdevDebugValue env = ldev_debug_environment(L, ci);
            if (env.type == LUA_TTABLE) {
                LdevDebugValue key;
                key.type = LUA_TSTRING;
                // The key borrows the caller's characters for this one lookup; the length goes
                // along because a string_view need not end in a NUL.
                key.bytes = wanted.data();
                key.length = wanted.size();
                return ldev_debug_table_get(L, env.object, key);
            }
        }
        return {};
    }
    // The caller must pass a table value: neither the type nor the object pointer is tested here.
    // The same holds for length().
    LdevDebugValue field(const LdevDebugValue& table, const LdevDebugValue& key) const override {
        return ldev_debug_table_get(L, table.object, key);
    }
    int length(const LdevDebugValue& table) const override {
        return ldev_debug_table_length(table.object);
    }
    unsigned precision() const override { return ldev_precision(L); }

    // A table result gets a reference like any other variable and can be opened with children().
    Evaluation evaluate(std::string_view expression, size_t frame) const override {
        Evaluation out;
        current_frame = frame;
        const ExpressionResult r = evaluate_expression(expression, *this, strings);
        out.ok = r.ok;
        if (r.ok)
            out.value = variable(std::string(expression), r.value);
        else
            out.error = r.error;
        return out;
    }

    std::array<std::optional<std::array<float, 256>>, 3> save_slots() const override {
        std::array<std::optional<std::array<float, 256>>, 3> out;
        const platform::Memory& mem = host->mem();
        for (size_t s = 0; s < out.size(); ++s) {
            auto data = scriptapi::slot_data(mem, host->save_slots[s], scriptapi::FILE_AREA);
            if (!data) continue;
            std::array<float, 256> numbers{};
            // Takes whole numbers only: 10 bytes of data give two floats, and the rest of the 256
            // stay 0. A slot without data is left empty, which differs from one full of zeros.
            for (uint32_t i = 0; i < numbers.size() && 4 * i + 4 <= data->length; ++i) {
                uint32_t bits = 0;
                // Builds the value from its lowest byte up, whatever the host's byte order: 00 00
                // 80 3F becomes 0x3F800000, which memcpy then reinterprets as the float 1.0.
                for (uint32_t b = 0; b < 4; ++b)
                    bits |= uint32_t(mem.read8(data->address + 4 * i + b)) << (8 * b);
                std::memcpy(&numbers[i], &bits, sizeof bits);
            }
            out[s] = numbers;
        }
        return out;
    }

    MemoryFigures memory() const override {
        MemoryFigures m;
        m.bytes_in_use = ldev_debug_bytes(L);
        // Memory may have grown since the last sample in step, so the present figure is compared
        // too and the peak is not below the current use.
        m.high_water = std::max(high_water, m.bytes_in_use);
        m.limit_kb = unsigned(lua_gc(L, LDEV_GCGETMEMLIMIT, 0));
        m.heap_used = ldev_heap_used(L);
        return m;
    }

    LcdPictures lcd() const override {
        LcdPictures out;
        const platform::Lcd& lcd = host->bus.lcd_for_tools();
        const platform::Memory& memory = host->mem();
        out.grey = lcd.layout() == platform::LcdLayout::Plane;
        out.shown = lcd.render_current();
        out.blended = lcd.render_blended();
        const uint32_t shown = lcd.shown_address();
        out.planes[0] = platform::Lcd::render(memory, {shown, lcd.layout()});
        // The exclusive or flips between the two planes of a grey picture, so it finds the partner
        // whichever is shown. Without grey there is one plane, and it is repeated.
        out.planes[1] =
            out.grey ? platform::Lcd::render(memory, {shown ^ devlib::PLANE_STRIDE, lcd.layout()})
                     : out.planes[0];
        for (int p = 0; p < devlib::PAGE_COUNT; ++p)
            out.pages[size_t(p)] =
                platform::Lcd::render(memory, {devlib::page_linear(p), platform::LcdLayout::Mono});
        return out;
    }

    std::vector<uint8_t> read_memory(uint32_t linear, size_t length) const override {
        std::vector<uint8_t> out(length);
        // Addresses wrap at 20 bits: two bytes read from 0xFFFFF come from 0xFFFFF and 0.
        for (size_t i = 0; i < length; ++i)
            out[i] = host->mem().read8(uint32_t((linear + i) & 0xFFFFF));
        return out;
    }

    // Built from the memory as it is now. The work file and the save slots are listed just when
    // present, so a name can be missing at one stop and there at another; saves are numbered from
    // 1.
    std::vector<MemoryArea> areas() const override {
        std::vector<MemoryArea> out;
        out.push_back({"screen", devlib::SCREEN_LINEAR, devlib::PAGE_BYTES * devlib::PAGE_COUNT});
        for (int p = 0; p < devlib::PAGE_COUNT; ++p)
            out.push_back({"page" + std::to_string(p), devlib::page_linear(p), devlib::PAGE_BYTES});
        out.push_back(
            {"handoff", platform::linear(devlib::LAUNCH_BLOCK_SEG, 0), devlib::PAGE_BYTES});
        if (work_file_in_place(host->mem()))
            out.push_back({"workfile", devlib::WORK_FILE_ENTRY,
                           devlib::WORK_FILE_SIZE + scriptapi::FILE_AREA.overhead_bytes});
        for (size_t s = 0; s < host->save_slots.size(); ++s) {
            auto data =
                scriptapi::slot_data(host->mem(), host->save_slots[s], scriptapi::FILE_AREA);
            if (data) out.push_back({"saves" + std::to_string(s + 1), data->address, data->length});
        }
        return out;
    }

    std::optional<MemoryArea> area(std::string_view name) const override {
        // The returned area is a copy, as the list it comes from ends with the loop.
        for (MemoryArea& a : areas())
            if (a.name == name) return a;
        return std::nullopt;
    }

    // Tries the match both ways because either name may carry the longer path; the first fit in
    // name order is taken. The pointer leads into `sources', so a later set_source for the same
    // file changes what it shows.
    const std::vector<std::string>* source(std::string_view file) const override {
        for (const auto& [name, lines] : sources)
            if (same_file(name, file) || same_file(file, name)) return &lines;
        return nullptr;
    }
};

Debugger::Debugger(DebugClient& client) : engine_(std::make_unique<Engine>(client)) {}

// The hooks hold a raw pointer to the engine, so they must go before it is destroyed. If still
// attached, this needs a live Lua state and a live client, which is told that the run ended.
Debugger::~Debugger() {
    detach();
}

namespace {

// Parses once, so that a breakpoint hit often costs just the evaluation. Copies of the breakpoint
// share the parsed form, which is const; text that doesn't parse is kept as well and reports its
// error at the stop.
void parse_condition(Breakpoint& b) {
    if (b.condition.empty())
        b.parsed.reset();
    else
        b.parsed = std::make_shared<const ParsedExpression>(b.condition);
}

}  // namespace

std::string Debugger::condition_error(const std::string& condition) {
    if (condition.empty()) return {};
    return ParsedExpression(condition).error();
}

void Debugger::set_breakpoints(std::vector<Breakpoint> breakpoints) {
    for (Breakpoint& b : breakpoints) parse_condition(b);
    engine_->breakpoints = std::move(breakpoints);
}

// Replaces the breakpoints of one file and keeps the others. File names must be identical here, so
// "main.lua" leaves entries under "src/main.lua" alone; toggle_breakpoint matches by path ending
// instead.
void Debugger::set_file_breakpoints(const std::string& file, std::vector<Breakpoint> breakpoints) {
    auto& all = engine_->breakpoints;
    std::erase_if(all, [&](const Breakpoint& b) { return b.file == file; });
    for (Breakpoint& b : breakpoints) {
        b.file = file;
        parse_condition(b);
        all.push_back(std::move(b));
    }
}

// Returns true when a breakpoint was added and false when one or more were removed. Removal
// ignores conditions, and the one added has none.
bool Debugger::toggle_breakpoint(const std::string& file, int line) {
    auto& all = engine_->breakpoints;
    const size_t before = all.size();
    std::erase_if(all, [&](const Breakpoint& b) {
        return b.line == line && (same_file(file, b.file) || same_file(b.file, file));
    });
    if (all.size() != before) return false;
    all.push_back({file, line, {}});
    return true;
}

const std::vector<Breakpoint>& Debugger::breakpoints() const {
    return engine_->breakpoints;
}

void Debugger::set_break_on_error(bool on) {
    engine_->break_on_error = on;
}
// Read by attach, so a change during a run takes effect with the next one.
void Debugger::set_stop_on_entry(bool on) {
    engine_->stop_on_entry = on;
}
void Debugger::stop_at_instruction(std::optional<uint64_t> count) {
    engine_->target = count;
}
void Debugger::set_breakpoints_enabled(bool on) {
    engine_->breakpoints_enabled = on;
}
// Noticed before the next instruction. With nothing running, the request stays set and stops the
// next run at its first instruction.
void Debugger::request_pause() {
    engine_->pause.store(true);
}
void Debugger::set_source(const std::string& file, std::vector<std::string> lines) {
    engine_->sources[file] = std::move(lines);
}
// Keeps its last value after detach, until the next attach starts again from 0.
uint64_t Debugger::instruction_count() const {
    return engine_->count;
}
bool Debugger::attached() const {
    return engine_->L != nullptr;
}

// Ends an earlier run first, then resets the counters and step state; breakpoints, target and
// sources carry over. The client hears of the start once both hooks are in place.
void Debugger::attach(Host& host, lua_State* L) {
    detach();
    Engine& e = *engine_;
    e.host = &host;
    e.L = L;
    e.count = e.line_start = e.previous_line_start = 0;
    e.high_water = 0;
    e.activations.clear();
    e.mode = StepMode::None;
    e.entry_pending = e.stop_on_entry;
    // Must be read before on_error is installed, or the engine would record itself and pass errors
    // on to itself without end.
    e.passed_on = ldev_error_observer(L, &e.passed_on_user);
    ldev_set_error_observer(L, Engine::on_error, &e);
    ldev_set_debug_hook(L, Engine::on_point, &e);
    e.client.run_started();
}

void Debugger::detach() {
    Engine& e = *engine_;
    // Makes repeated calls harmless and pairs each run_ended with one run_started.
    if (!e.L) return;
    ldev_set_debug_hook(e.L, nullptr, nullptr);
    ldev_set_error_observer(e.L, e.passed_on, e.passed_on_user);
    // Cleared before the client is told, so attached() already answers false inside run_ended.
    e.L = nullptr;
    e.host = nullptr;
    e.client.run_ended();
}

}  // namespace interpreter::debug
