// The debugger engine on the interpreter's own runs: where it stops, what it shows
// there, and that stopping changes nothing the device does.

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "interpreter/debug/debugger.h"
#include "run_fixture.h"

namespace interpreter::testing {
namespace {

using debug::Breakpoint;
using debug::Debugger;
using debug::PausedView;
using debug::Resume;
using debug::StopEvent;
using debug::StopReason;

// What the client saw at one stop.
struct Seen {
    // The three members are filled while the script is paused and read once the run is over, so a
    // test can check its stops in order after the machine is gone.
    StopEvent event;
    // Index 0 is the innermost frame and the last entry is the main chunk.
    std::vector<debug::StackFrame> stack;
    std::map<std::string, std::string> locals;  // of the innermost frame
};

// Answers each stop with `answer' (Continue once it returns nothing more).
class Client : public debug::DebugClient, public ScriptObserver {
  public:
    // One object is both the observer handed to the interpreter and the client that the engine
    // calls back, so the engine is built with a reference to its own owner.
    Client() : dbg(*this) {}
    // Each stop is recorded before on_stop runs, so it counts in seen even when the handler clears
    // breakpoints or ends the stepping. Locals go into a map by name, so if two visible locals
    // shared a name, the later one in the list would win.
    Resume stopped(const StopEvent& event, const PausedView& view) override {
        Seen s{event, view.stack(), {}};
        for (const auto& v : view.locals(0)) s.locals[v.name] = v.value;
        seen.push_back(s);
        if (on_stop) return on_stop(event, view);
        return Resume::Continue;
    }
    void script_failed(const ScriptFailure&) override { failed = true; }
    // The run receives the client only as a ScriptObserver; this override is how the engine inside
    // it can be reached from there.
    debug::Debugger* debugger() override { return &dbg; }

    Debugger dbg;
    std::vector<Seen> seen;
    std::function<Resume(const StopEvent&, const PausedView&)> on_stop;
    bool failed = false;
};

// Line numbers matter below.
const char* const ADDER = R"(local function add(a, b)
  local s = a + b
  return s
end
local total = 0
for i = 1, 3 do
  total = add(total, i)
end
done = total
)";

// One machine as the launcher leaves it, for one run.
struct Rig : InterpreterRun {
    // The base is a gtest fixture used here as a plain object. No test macro drives it, so SetUp
    // has to be called by hand.
    Rig() { SetUp(); }
    using InterpreterRun::console;
    using InterpreterRun::machine;
    // Empty, but needed: gtest's Test declares TestBody pure virtual, and without an override a
    // Rig could not be created.
    void TestBody() override {}
    // Launches the source, then runs a new Interpreter on the same machine. A null observer gives
    // a run with no debugger, which is the baseline for the comparison tests.
    int go(ScriptObserver* observer, const std::string& source) {
        launch(source);
        return machine.run(std::make_unique<Interpreter>(nullptr, observer), {"X:\\VALDRUNE.EXE"});
    }
    // Copies the full address space rather than just the script's heap, so a stray write anywhere
    // on the device makes two runs differ.
    std::vector<uint8_t> all_memory() {
        std::vector<uint8_t> bytes(platform::ADDRESS_SPACE_BYTES);
        memory().read_block(0, bytes);
        return bytes;
    }
};

// Runs `source' under the client's debugger.
void run_debugged(Client& client, const std::string& source, std::string* console = nullptr) {
    // The Rig lives only for this call. Each debugged run therefore starts on a new machine, and
    // the console must be copied out before the return.
    Rig rig;
    rig.go(&client, source);
    if (console) *console = rig.console;
}

TEST(Debugger, BreakpointStopsOnItsLineWithTheLocalsAndTheCallStack) {
    Client client;
    client.dbg.set_breakpoints({{"script.lua", 2, {}}});
    run_debugged(client, ADDER);
    ASSERT_EQ(client.seen.size(), 3u);
    const Seen& first = client.seen[0];
    EXPECT_EQ(first.event.reason, StopReason::Breakpoint);
    EXPECT_EQ(first.event.where.file, "script.lua");
    EXPECT_EQ(first.event.where.line, 2);
    EXPECT_EQ(first.locals, (std::map<std::string, std::string>{{"a", "0"}, {"b", "1"}}));
    ASSERT_EQ(first.stack.size(), 2u);
    EXPECT_EQ(first.stack[0].function, "add");
    EXPECT_EQ(first.stack[1].function, "main chunk");
    EXPECT_EQ(first.stack[1].where.line, 7);
    EXPECT_EQ(client.seen[2].locals.at("a"), "3");
    EXPECT_EQ(client.seen[2].locals.at("b"), "3");
    EXPECT_FALSE(client.failed);
}

TEST(Debugger, StepsLandOnTheExpectedLines) {
    struct Case {
        const char* name;
        int start;  // the first stop: a breakpoint there, removed once hit
        std::vector<Resume> steps;
        // An empty list means the step found no further line to stop on and the run went to its
        // end.
        std::vector<int> lines;  // where each step stops
    };
    const std::vector<Case> cases = {
        {"into a call", 7, {Resume::StepIn, Resume::StepIn, Resume::StepIn}, {2, 3, 7}},
        {"over a call", 7, {Resume::StepOver, Resume::StepOver}, {6, 7}},
        {"over to the caller at a return", 3, {Resume::StepOver}, {7}},
        {"out of a function", 2, {Resume::StepOut, Resume::StepOver}, {7, 6}},
        {"out of the main chunk ends the run", 5, {Resume::StepOut}, {}},
        {"over the last line ends the run", 9, {Resume::StepOver}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Client client;
        client.dbg.set_breakpoints({{"script.lua", c.start, {}}});
        // Shared by reference with the handler, so it counts the commands given out in this case;
        // once they are used up the handler answers Continue.
        size_t step = 0;
        client.on_stop = [&](const StopEvent&, const PausedView&) {
            // Without this the starting breakpoint would hit again in a later loop round and add a
            // stop whose reason is Breakpoint, not Step.
            client.dbg.set_breakpoints({});
            return step < c.steps.size() ? c.steps[step++] : Resume::Continue;
        };
        run_debugged(client, ADDER);
        std::vector<int> lines;
        // Starts at 1 because entry 0 is the breakpoint stop. With no stops at all the loop does
        // nothing, and the assertion after it reports the failure.
        for (size_t k = 1; k < client.seen.size(); ++k) {
            EXPECT_EQ(client.seen[k].event.reason, StopReason::Step);
            lines.push_back(client.seen[k].event.where.line);
        }
        ASSERT_FALSE(client.seen.empty());
        EXPECT_EQ(client.seen[0].event.where.line, c.start);
        std::vector<int> expected = c.lines;
        EXPECT_EQ(lines, expected);
    }
}

TEST(Debugger, ConditionalBreakpointStopsOnlyWhenItsConditionHolds) {
    struct Case {
        const char* condition;
        std::vector<std::string> b_at_stops;
    };
    const std::vector<Case> cases = {
        {"b == 2", {"2"}},
        {"a + b > 2", {"2", "3"}},
        {"a >= 0 and b ~= 2", {"1", "3"}},
        {"total", {}},                  // not visible inside add: a global, nil
        {"s == nil", {"1", "2", "3"}},  // not yet assigned on its own line
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.condition);
        Client client;
        client.dbg.set_breakpoints({{"script.lua", 2, c.condition}});
        run_debugged(client, ADDER);
        std::vector<std::string> b;
        for (const Seen& s : client.seen) {
            // The message is reserved here for a condition that could not be evaluated; "total"
            // yields nil, which is merely false and not a failure.
            EXPECT_EQ(s.event.message, "");
            b.push_back(s.locals.at("b"));
        }
        EXPECT_EQ(b, c.b_at_stops);
    }
}

// A condition that raises an error counts as a stop, so a mistyped one is noticed instead of
// silently never matching. All three calls stop, since the failure does not disable the
// breakpoint.
TEST(Debugger, ConditionThatFailsStopsAndSaysWhy) {
    Client client;
    client.dbg.set_breakpoints({{"script.lua", 2, "nothing.here > 1"}});
    run_debugged(client, ADDER);
    ASSERT_EQ(client.seen.size(), 3u);
    EXPECT_EQ(client.seen[0].event.message,
              "condition 'nothing.here > 1': attempt to index a nil value");
}

// The engine must report the error while the faulting frame still exists, so that n can be read,
// and before the message is printed. The handler takes a copy of the console at the stop;
// comparing it with the final console proves the order.
TEST(Debugger, BreakOnErrorStopsAtTheFaultingLineBeforeTheDevicePrintsIt) {
    Client client;
    client.dbg.set_break_on_error(true);
    Rig rig;
    std::string console_at_stop;
    client.on_stop = [&](const StopEvent&, const PausedView&) {
        console_at_stop = rig.console;
        return Resume::StepIn;  // nothing to step to: the error unwinds
    };
    rig.go(&client, "local t = {}\nlocal n = 3\nlocal v = t.x.y + n\nv = 1\n");
    ASSERT_EQ(client.seen.size(), 1u);
    const Seen& s = client.seen[0];
    EXPECT_EQ(s.event.reason, StopReason::Error);
    EXPECT_EQ(s.event.where.line, 3);
    EXPECT_EQ(s.event.message, "script.lua:3: attempt to index field 'x' (a nil value)");
    EXPECT_EQ(s.locals.at("n"), "3");
    EXPECT_EQ(console_at_stop.find("attempt"), std::string::npos);
    EXPECT_NE(rig.console.find("attempt to index field 'x'"), std::string::npos);
    EXPECT_TRUE(client.failed);  // the observer that was there still hears of it
}

// Checks how values are rendered and how a table is opened level by level through its reference.
TEST(Debugger, ValuesShowEscapedCutStringsAndExpandableTables) {
    Client client;
    client.dbg.set_breakpoints({{"script.lua", 4, {}}});
    // Results are gathered here and checked after the run, because gtest's ASSERT macros return
    // without a value and cannot be used in a handler that must return a Resume.
    std::vector<debug::Variable> locals, fields, inner, globals, upvalues;
    client.on_stop = [&](const StopEvent&, const PausedView& view) {
        locals = view.locals(0);
        globals = view.globals();
        // The handler runs before the size assertion below, so it needs its own guard against
        // indexing past the list. References are followed during the stop, while the view is at
        // hand.
        if (locals.size() == 2) {
            fields = view.children(locals[1].reference);
            for (const auto& f : fields)
                if (f.name == "x") inner = view.children(f.reference);
        }
        return Resume::Continue;
    };
    run_debugged(client,
                 "local s = \"a\\n\\\"b\\\"\\1\" .. string.rep(\"z\", 70)\n"
                 "local t = {10, \"q\", x = {y = 2.5}, [true] = 1}\n"
                 "shown = 7\n"
                 "shown = 8\n");
    ASSERT_EQ(locals.size(), 2u);
    EXPECT_EQ(locals[0].type, "string");
    // The limit counts the string's own bytes, not the escaped text. The first six are a, newline,
    // quote, b, quote and byte 1, which leaves 64 - 6 = 58 of the 70 z's. The dots after the
    // closing quote mark the cut.
    EXPECT_EQ(locals[0].value, "\"a\\n\\\"b\\\"\\1" + std::string(64 - 6, 'z') + "\"...");
    EXPECT_EQ(locals[1].type, "table");
    EXPECT_NE(locals[1].reference, 0u);
    // Two array items, x and the key true make four. String keys are shown bare, while number and
    // boolean keys are shown in brackets.
    EXPECT_EQ(locals[1].children, 4u);
    std::map<std::string, std::string> f;
    for (const auto& v : fields) f[v.name] = v.value;
    EXPECT_EQ(f.at("[1]"), "10");
    EXPECT_EQ(f.at("[2]"), "\"q\"");
    EXPECT_EQ(f.at("[true]"), "1");
    EXPECT_EQ(f.at("x").substr(0, 7), "table: ");
    ASSERT_EQ(inner.size(), 1u);
    EXPECT_EQ(inner[0].name, "y");
    EXPECT_EQ(inner[0].value, "2.5");
    bool found = false;
    for (const auto& g : globals)
        if (g.name == "shown") found = g.value == "7";
    EXPECT_TRUE(found);
}

// Inside bump, count is an upvalue and not a local. The stop precedes the increment, so it reads
// 41. Frame 1 is the main chunk, where bump is itself a local beside count.
TEST(Debugger, UpvaluesOfTheSelectedFrame) {
    Client client;
    client.dbg.set_breakpoints({{"script.lua", 3, {}}});
    std::vector<debug::Variable> up, outer_locals;
    client.on_stop = [&](const StopEvent&, const PausedView& view) {
        up = view.upvalues(0);
        outer_locals = view.locals(1);
        return Resume::Continue;
    };
    run_debugged(client,
                 "local count = 41\nlocal function bump()\n  count = count + 1\nend\nbump()\n");
    ASSERT_EQ(up.size(), 1u);
    EXPECT_EQ(up[0].name, "count");
    EXPECT_EQ(up[0].value, "41");
    ASSERT_EQ(outer_locals.size(), 2u);
    EXPECT_EQ(outer_locals[1].name, "bump");
}

// Builds a flat chain with no brackets: repeated("1", " + 1", 2) gives "1 + 1 + 1". Long chains
// must meet the same depth limit as bracketed input.
std::string repeated(std::string first, const std::string& then, int times) {
    for (int k = 0; k < times; ++k) first += then;
    return first;
}

// `leaf` joined with itself `depth` times over as a balanced tree: each level doubles the
// bytes the expression makes.
std::string doubled(const std::string& leaf, int depth) {
    // Depth 4 gives 2^4 = 16 leaves. With leaves of 100000 bytes the full string would be 1600000
    // bytes, above 1 MiB (1048576), while the brackets nest only four deep, so the size limit is
    // reached and not the depth limit.
    return depth == 0 ? leaf
                      : "(" + doubled(leaf, depth - 1) + " .. " + doubled(leaf, depth - 1) + ")";
}

// At the stop a is 2, b is 1, name is 'pip', t holds two items plus x.y, and glob is a global.
// Expected values follow Lua's rules: in "-b ^ 2" the power binds tighter than the minus, giving
// -1, and '10' + 1 converts the string although 1 < '2' does not.
TEST(Debugger, EvaluatesExpressionsInThePausedScope) {
    struct Case {
        std::string expression;
        std::string value;  // or the error
        // Selects which field of the Evaluation the expected text is compared with: the value's
        // text when true, the error when false.
        bool ok;
    };
    const std::string nested = "expression nested too deeply";
    const std::vector<Case> cases = {
        {"a + b * 2", "4", true},
        {"-b ^ 2", "-1", true},
        {"t.x.y", "2.5", true},
        {"t[\"x\"][\"y\"] * 2", "5", true},
        {"#t", "2", true},
        {"name .. ':' .. a", "\"pip:2\"", true},
        {"a < b and 'yes' or 'no'", "\"no\"", true},
        {"not missing", "true", true},
        {"16777216 + 1 == 16777216", "true", true},  // 32-bit floats
        {"'10' + 1", "11", true},
        {"glob", "\"G\"", true},
        {"t == t", "true", true},
        {"missing + 1", "attempt to perform arithmetic on a nil value", false},
        {"a < name", "attempt to compare number with string", false},
        {"missing.x", "attempt to index a nil value", false},
        {"g.cls(1)", "calls are not evaluated", false},
        {"a +", "unexpected end of expression", false},
        {"'open", "unfinished string", false},
        // Hostile input: wrong types, and nesting deep enough to run a recursive
        // evaluator off the host's stack.
        {"t .. 'x'", "attempt to concatenate a table value", false},
        {"#a", "attempt to get length of a number value", false},
        {"a.b", "attempt to index a number value", false},
        {"name[1]", "attempt to index a string value", false},
        {"t < t", "attempt to compare two table values", false},
        {"1 < '2'", "attempt to compare number with string", false},
        {"t == 'x' or a == '2'", "false", true},
        {"'\\999'", "escape sequence too large", false},
        {std::string(100000, '(') + "1" + std::string(100000, ')'), nested, false},
        {std::string(100000, '#') + "t", nested, false},
        {repeated("1", " + 1", 10000), nested, false},
        {repeated("name", " .. name", 10000), nested, false},
        {"'" + std::string(100000, 'x') + "'", "\"" + std::string(64, 'x') + "\"...", true},
        {doubled("'" + std::string(100000, 'x') + "'", 4),
         "the expression makes more than 1 MiB of strings", false},
    };
    Client client;
    client.dbg.set_breakpoints({{"script.lua", 6, {}}});
    std::vector<debug::Evaluation> results;
    client.on_stop = [&](const StopEvent&, const PausedView& view) {
        // All expressions are evaluated during a single stop, so the cases after a failing one
        // also show that an error leaves the evaluator usable.
        for (const Case& c : cases) results.push_back(view.evaluate(c.expression, 0));
        return Resume::Continue;
    };
    run_debugged(client,
                 "glob = 'G'\nlocal a, b = 2, 1\nlocal t = {1, 2, x = {y = 2.5}}\n"
                 "local name = 'pip'\nlocal z\nz = a\n");
    // Besides guarding the indexing below, this fails if the breakpoint was missed or hit more
    // than once.
    ASSERT_EQ(results.size(), cases.size());
    for (size_t k = 0; k < cases.size(); ++k) {
        SCOPED_TRACE(cases[k].expression);
        EXPECT_EQ(results[k].ok, cases[k].ok);
        EXPECT_EQ(results[k].ok ? results[k].value.value : results[k].error, cases[k].value);
    }
}

// A script that draws, uses random numbers and saves, so that any difference a stop made
// would show in memory, on the screen or on the clock.
const char* const BUSY = R"(local seen = {}
for i = 1, 40 do
  local r = g.random(100)
  seen[i] = r
  g.pixl(i, r % 60 + 1, 1)
  g.save(1, i, r)
end
local text = ""
for i = 1, 10 do text = text .. seen[i] end
g.print(text)
)";

// The state of a whole run at its end, with or without a debugger that stopped in it.
struct RunEnd {
    std::vector<uint8_t> memory;
    uint64_t clock_ns = 0;
    std::string console;
    // Compares memory, clock and console together. A member added later joins the comparison by
    // itself.
    bool operator==(const RunEnd&) const = default;
};

// The three results are taken before the Rig is destroyed, so they outlive the machine they came
// from.
RunEnd run_to_end(ScriptObserver* observer, const std::string& source) {
    Rig rig;
    rig.go(observer, source);
    return {rig.all_memory(), rig.machine.clock().now_ns(), rig.console};
}

// Runs the same script twice, once plain and once stopped at every line while the views are
// queried, then compares the end states. The evaluated expression joins strings on purpose: if its
// result were allocated in the script's heap, memory would differ.
TEST(Debugger, StoppingChangesNothingTheDeviceDoes) {
    const RunEnd plain = run_to_end(nullptr, BUSY);
    // Makes sure the baseline produced output, so two runs that both did nothing cannot pass as
    // equal.
    ASSERT_FALSE(plain.console.empty());

    Client client;
    client.dbg.set_stop_on_entry(true);
    client.dbg.set_breakpoints({{"script.lua", 5, "r > 50"}});
    client.on_stop = [&](const StopEvent&, const PausedView& view) {
        view.globals();
        view.locals(0);
        view.memory();
        view.lcd();
        view.save_slots();
        view.evaluate("seen[1] .. 'x' .. #seen", 0);
        return Resume::StepIn;
    };
    const RunEnd debugged = run_to_end(&client, BUSY);
    // The loop body has four lines and runs 40 times, which alone makes 160 line stops. The bound
    // proves that the debugger really interfered this often.
    EXPECT_GT(client.seen.size(), 150u);
    EXPECT_TRUE(debugged == plain);
    // Already covered by the comparison above, but a failure here or on the console names the part
    // that differs.
    EXPECT_EQ(debugged.clock_ns, plain.clock_ns);
    EXPECT_EQ(debugged.console, plain.console);
}

// An instruction count serves as a position in a run: running the same script again and stopping
// at that count must give the same line and locals. This relies on the random numbers repeating
// from run to run, since r is one of the locals compared.
TEST(Debugger, InstructionCountLeadsAnotherRunToTheSameState) {
    // First pass: every line, with its count and locals.
    Client first;
    first.dbg.set_stop_on_entry(true);
    first.on_stop = [&](const StopEvent&, const PausedView&) { return Resume::StepIn; };
    run_debugged(first, BUSY);
    ASSERT_GT(first.seen.size(), 100u);

    // Samples the start, the middle and the end. The smallest index is 1 because the check below
    // looks at stop k - 1.
    for (size_t k : {size_t(1), size_t(37), first.seen.size() - 1}) {
        SCOPED_TRACE(k);
        const Seen& want = first.seen[k];
        // The event carries the count at which the preceding line began, so a client can go back
        // one line by running again to that count.
        EXPECT_EQ(want.event.previous_line_start, first.seen[k - 1].event.instruction_count);
        Client again;
        // No breakpoint or entry stop is set on this run, so the single stop expected below can
        // come only from the count.
        again.dbg.stop_at_instruction(want.event.instruction_count);
        std::vector<uint8_t> screen;
        again.on_stop = [&](const StopEvent&, const PausedView& view) {
            screen = view.read_memory(0x1A200, 1024 * 7);
            return Resume::Continue;
        };
        run_debugged(again, BUSY);
        ASSERT_EQ(again.seen.size(), 1u);
        EXPECT_EQ(again.seen[0].event.reason, StopReason::Instruction);
        EXPECT_EQ(again.seen[0].event.where.line, want.event.where.line);
        EXPECT_EQ(again.seen[0].locals, want.locals);
        // Line starts must be tracked even in a run that never stepped; otherwise going back from
        // here would be impossible.
        EXPECT_EQ(again.seen[0].event.previous_line_start, want.event.previous_line_start);
    }
}

// The request is made before the run exists and must be kept until the first instruction, hence
// the count of 0. One stop uses it up: the client answers Continue and is not stopped again.
TEST(Debugger, PauseRequestStopsAtTheNextInstruction) {
    Client client;
    client.dbg.request_pause();
    run_debugged(client, ADDER);
    ASSERT_EQ(client.seen.size(), 1u);
    EXPECT_EQ(client.seen[0].event.reason, StopReason::Pause);
    EXPECT_EQ(client.seen[0].event.instruction_count, 0u);
    EXPECT_EQ(client.seen[0].event.where.line, 4);  // the closure is made at its `end'
}

TEST(Debugger, ViewsOfTheDevice) {
    Client client;
    client.dbg.set_breakpoints({{"script.lua", 4, {}}});
    debug::MemoryFigures figures;
    std::array<std::optional<std::array<float, 256>>, 3> saves;
    debug::LcdPictures lcd;
    std::optional<debug::MemoryArea> page3, handoff;
    std::vector<uint8_t> page3_bytes;
    client.on_stop = [&](const StopEvent&, const PausedView& view) {
        figures = view.memory();
        saves = view.save_slots();
        lcd = view.lcd();
        page3 = view.area("page3");
        handoff = view.area("handoff");
        // An unknown name gives an empty optional, so it is tested before use; the assertions come
        // only after the run.
        if (page3) page3_bytes = view.read_memory(page3->linear, 4);
        return Resume::Continue;
    };
    run_debugged(client,
                 "local big = {}\nfor i = 1, 300 do big[i] = i end\n"
                 "big = nil lib.collectgarbage('collect')\ng.pixl(1, 1, 1)\n");
    EXPECT_GT(figures.high_water, figures.bytes_in_use);  // the table was collected
    EXPECT_GT(figures.bytes_in_use, 0u);
    EXPECT_EQ(figures.limit_kb, 43u);
    ASSERT_TRUE(page3);
    EXPECT_EQ(page3->linear, 0x1A200u + 3 * 1024);
    EXPECT_EQ(page3->length, 1024u);
    EXPECT_EQ(page3_bytes.size(), 4u);
    ASSERT_TRUE(handoff);
    // 0x1A600 is 0x1A200 + 0x400, the address where page 1 of the screen starts.
    EXPECT_EQ(handoff->linear, 0x1A600u);
    EXPECT_FALSE(lcd.grey);
}

}  // namespace
}  // namespace interpreter::testing
