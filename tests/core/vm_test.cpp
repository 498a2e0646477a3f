// The virtual machine: the extra instructions through the host's hooks,
// safe points, and the limits and texts of the device build.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chunk_builder.h"
#include "lua_test_host.h"

namespace {

// Records every extra instruction as a line of text.
struct Recorder {
    // Entries end in ";" and are appended in order of arrival, so one string comparison checks the
    // operands, the order and the number of calls.
    std::string log;
    // The answer given to the key instruction. It is true by default because false is what a
    // script gets without a host.
    bool key_down = true;

    // Numbers are logged as their 16-bit integer and booleans as words, so false and 0 stay
    // distinguishable in the log.
    static std::string text(const LdevValue& v) {
        switch (v.type) {
            case LUA_TNUMBER:
                return std::to_string(v.as_int16());
            case LUA_TBOOLEAN:
                return v.boolean ? "true" : "false";
            case LUA_TSTRING:
                // The length is passed explicitly, so the text does not depend on a terminator.
                return "\"" + std::string(v.bytes, v.length) + "\"";
            case LUA_TNIL:
                return "nil";
            default:
                return "other";
        }
    }
    static Recorder& of(void* user) { return *static_cast<Recorder*>(user); }

    // The lambdas capture nothing and find the recorder through the user pointer. That pointer is
    // the address of this object, so the recorder must stay alive and in place while scripts run
    // with these hooks.
    LdevExtraOps ops() {
        LdevExtraOps o;
        o.user = this;
        o.show = [](lua_State*, void* u) { of(u).log += "show;"; };
        o.planes = [](lua_State*, void* u, const LdevValue& b) {
            of(u).log += "planes " + text(b) + ";";
        };
        o.cls = [](lua_State*, void* u, const LdevValue& b) {
            of(u).log += "cls " + text(b) + ";";
        };
        o.key = [](lua_State*, void* u, const LdevValue& b) {
            of(u).log += "key " + text(b) + ";";
            // This value becomes the result of __dev.key in the script.
            return of(u).key_down;
        };
        o.scrollx = [](lua_State*, void* u, const LdevValue& b, const LdevValue& c) {
            of(u).log += "scrollx " + text(b) + " " + text(c) + ";";
        };
        o.scrolly = [](lua_State*, void* u, const LdevValue& b, const LdevValue& c) {
            of(u).log += "scrolly " + text(b) + " " + text(c) + ";";
        };
        o.setx = [](lua_State*, void* u, const LdevValue& b) {
            of(u).log += "setx " + text(b) + ";";
        };
        o.bitmap = [](lua_State*, void* u, const LdevValue& b, const LdevValue& c) {
            of(u).log += "bitmap " + text(b) + " " + text(c) + ";";
        };
        return o;
    }
};

// Operands come both from constants, such as 36, and from registers, such as page and page + 1, so
// both ways of encoding an operand are used. The final print makes the two instructions that
// return a value, key and floor, visible in the output.
const char* const ALL_EXTRA_INSTRUCTIONS = R"(
  local page, bits = 3, "AB"
  __dev.show()
  __dev.planes(false)
  __dev.planes(0)
  __dev.cls(page)
  local k = __dev.key(36)
  __dev.scrollx(-2, 4)
  __dev.scrolly(page + 1, 0)
  __dev.setx(10)
  __dev.bitmap(5, bits)
  g.print(k, __dev.floor(-2.5), __dev.floor(-0.5), __dev.floor(0.5), __dev.floor(-2))
)";

TEST(ExtraInstructions, ReachTheHostWithTheirOperands) {
    LuaTestHost host;
    Recorder recorder;
    LdevExtraOps ops = recorder.ops();
    ldev_set_extra_ops(host.state(), &ops);
    ASSERT_EQ(host.run_source(ALL_EXTRA_INSTRUCTIONS), "");
    EXPECT_EQ(recorder.log,
              "show;planes false;planes 0;cls 3;key 36;scrollx -2 4;scrolly 4 0;setx 10;bitmap 5 "
              "\"AB\";");
    // The leading "true" is the recorder's key_down. No hook exists for floor, so its results come
    // from the machine itself.
    EXPECT_EQ(host.output, "true\t-3\t-1\t0\t-2\n");
}

// The same program must run without an error when no hooks are set: the instructions for the host
// have no visible effect, key answers false, and floor gives the same numbers as with a host.
TEST(ExtraInstructions, WithoutAHostFloorWorksAndKeysAreUp) {
    LuaTestHost host;
    ASSERT_EQ(host.run_source(ALL_EXTRA_INSTRUCTIONS), "");
    EXPECT_EQ(host.output, "false\t-3\t-1\t0\t-2\n");
}

TEST(ExtraInstructions, OperandsOutsideTheFunctionReadAsNil) {
    LuaTestHost host;
    Recorder recorder;
    LdevExtraOps ops = recorder.ops();
    ldev_set_extra_ops(host.state(), &ops);
    ChunkFunction f;  // the checker leaves "used" operands unchecked
    f.constants = {ChunkConstant::str("bits")};
    // The function has a single constant, so constant 200 is past the end of its table, and
    // register 250 is an equally wild operand. Both must reach the hook as nil instead of as stray
    // memory. The source compiler would not emit such operands, hence the hand-built chunk.
    f.code = {op_abc(46, 0, RK_CONSTANT + 0, RK_CONSTANT + 200), op_abc(43, 0, 250, 1),
              op_abc(42, 1, 0, 0), op_abc(30, 0, 1, 0)};
    EXPECT_EQ(host.run_chunk(build_chunk(f)), "");
    EXPECT_EQ(recorder.log, "bitmap \"bits\" nil;scrollx nil nil;");
}

// Shared between a test and count_safepoint through the user pointer. A stop_after of 0 means the
// program is never stopped; otherwise it is a total of instructions, not of calls.
struct Safepoints {
    uint64_t calls = 0;
    uint64_t instructions = 0;
    uint64_t stop_after = 0;
};

// A type of its own, unrelated to Lua errors, so EXPECT_THROW shows that the host's exception left
// the machine unchanged and was not turned into an error message.
struct StopProgram {};

void count_safepoint(lua_State*, void* user, uint32_t instructions) {
    Safepoints& s = *static_cast<Safepoints*>(user);
    s.calls++;
    s.instructions += instructions;
    // The total is updated before the test, so the call that reaches the limit is the one that
    // throws. The check for zero is needed because any total is >= 0.
    if (s.stop_after && s.instructions >= s.stop_after) throw StopProgram{};
}

TEST(SafePoints, LoopsAndCallsReachTheHost) {
    const char* const programs[] = {
        "local x = 0 for i = 1, 100000 do x = x + i end",               // numeric for
        "local i = 0 while i < 100000 do i = i + 1 end",                // backward jump
        "local function f() return 1 end for i = 1, 30000 do f() end",  // calls
        "local t = {} for i = 1, 5000 do t[i] = i end for k, v in lib.pairs(t) do end",  // generic
                                                                                         // for
    };
    for (const char* program : programs) {
        LuaTestHost host;
        Safepoints s;
        ldev_set_safepoint(host.state(), count_safepoint, &s, 1000);
        ASSERT_EQ(host.run_source(program), "") << program;
        // Filling the table in the last program takes about two instructions for each of 5000
        // rounds, roughly ten safe points, so the generic loop has to add its own to get past 10.
        EXPECT_GT(s.calls, 10u) << program;
        // The period is a minimum: control is handed over at loop edges and calls, so a count may
        // run past 1000 but must not fall short of it.
        EXPECT_GE(s.instructions, s.calls * 1000) << program;
    }
}

TEST(SafePoints, AnEndlessLoopCanBeStoppedByTheMachine) {
    LuaTestHost host;
    Safepoints s;
    // Without a limit this loop has no way out, and a machine that skipped the safe point would
    // hang the test, not fail it.
    s.stop_after = 200000;
    ldev_set_safepoint(host.state(), count_safepoint, &s);
    EXPECT_THROW(host.run_source("while true do end"), StopProgram);
    // The total in s is still above stop_after, so one more safe point would throw again; this
    // script has to be short enough to finish before reaching one.
    EXPECT_EQ(host.run_source("g.print('still usable')"), "");
    EXPECT_EQ(host.output, "still usable\n");
}

// Each instruction that can close a loop, made into the smallest endless loop: every
// one must hand the machine control, or nothing could ever stop it. The iterator of
// the generic loop is a C function, so no Lua call or return is passed on the way.
TEST(SafePoints, EveryBackwardEdgeReachesTheHost) {
    using namespace op;
    // Operands that name constants 0 and 1, which hold the numbers 0 and 1.
    const int K0 = RK_CONSTANT, K1 = RK_CONSTANT + 1;
    const std::vector<ChunkConstant> numbers = {ChunkConstant::num(0), ChunkConstant::num(1)};
    // idx 1, limit 0, step 0: a numeric loop that neither ends nor moves
    const std::vector<uint32_t> still = {op_abx(LOADK, 0, 1), op_abx(LOADK, 1, 0),
                                         op_abx(LOADK, 2, 0)};
    struct Case {
        const char* what;
        std::vector<uint32_t> code;
    };
    // Both vectors are taken by value, so the shared loop setup can be reused by several cases
    // without being changed.
    auto after = [](std::vector<uint32_t> first, std::vector<uint32_t> then) {
        first.insert(first.end(), then.begin(), then.end());
        return first;
    };
    // Jumps count from the instruction after them: -1 lands on the jump itself and -2 on the test
    // before it. The comparisons hold, as in 0 < 1 and 1 <= 1, so the jump behind them is taken
    // and not skipped. With step 0 the loop goes on while limit <= index, and 0 <= 1 stays true.
    // tostring receives nil and returns the string "nil", which is not nil, so the generic loop
    // does not end.
    const Case cases[] = {
        {"JMP onto itself", {op_asbx(JMP, 0, -1)}},
        {"EQ, true", {op_abc(EQ, 1, 0, 0), op_asbx(JMP, 0, -2)}},
        {"LT, true", {op_abc(LT, 1, K0, K1), op_asbx(JMP, 0, -2)}},
        {"LE, true", {op_abc(LE, 1, K1, K1), op_asbx(JMP, 0, -2)}},
        {"TEST of nil", {op_abc(TEST, 0, 0, 0), op_asbx(JMP, 0, -2)}},
        {"TESTSET of nil", {op_abc(TESTSET, 0, 1, 0), op_asbx(JMP, 0, -2)}},
        {"FORLOOP with step 0", after(still, {op_asbx(FORLOOP, 0, -1)})},
        {"FORPREP jumping back onto itself", after(still, {op_asbx(FORPREP, 0, -1)})},
        {"TFORLOOP over tostring",
         {op_abx(GETGLOBAL, 0, 2), op_abc(GETTABLE, 0, 0, RK_CONSTANT + 3),
          op_abc(TFORLOOP, 0, 0, 1), op_asbx(JMP, 0, -2)}},
    };
    for (const Case& c : cases) {
        ChunkFunction f;
        // The generic loop at register 0 copies the iterator and its two arguments to registers 3
        // to 5, so it needs six.
        f.max_stack = 6;
        f.code = c.code;
        // Not reached by these loops, but a Lua function's code has to end in a return to be
        // accepted by the bytecode check.
        f.code.push_back(op_abc(RETURN, 0, 1, 0));
        f.constants = numbers;
        // The order matters: after the two numbers, "lib" is constant 2 and "tostring" constant 3,
        // the indices used by the TFORLOOP case.
        f.constants.push_back(ChunkConstant::str("lib"));
        f.constants.push_back(ChunkConstant::str("tostring"));
        LuaTestHost host;
        Safepoints s;
        s.stop_after = 100000;
        ldev_set_safepoint(host.state(), count_safepoint, &s, 1000);
        EXPECT_THROW(host.run_chunk(build_chunk(f)), StopProgram) << c.what;
    }
}

// The counts handed to every safe point of a run, in order.
void trace_safepoint(lua_State*, void* user, uint32_t instructions) {
    static_cast<std::vector<uint32_t>*>(user)->push_back(instructions);
}

// Runs the program in a fresh state, so nothing left over from another run can shift the counts.
// An empty trace is reported, since two empty traces would compare equal and prove nothing.
std::vector<uint32_t> safepoint_trace(const std::string& program, int period) {
    LuaTestHost host;
    std::vector<uint32_t> trace;
    ldev_set_safepoint(host.state(), trace_safepoint, &trace, period);
    EXPECT_EQ(host.run_source(program), "") << program;
    EXPECT_FALSE(trace.empty()) << program;
    return trace;
}

// A generic for whose iterator is a Lua function: the safe points fall where they fall
// when the iterator is called as any other function (the unused "..." of the second
// form changes no instruction, only the way in), whatever the period, also with loop
// work before the call, a tail call and nested loops in the iterator.
TEST(SafePoints, AGenericForOverALuaIteratorCountsAsACall) {
    const char* const programs[] = {
        "local function it(s, c) if c < 300 then return c + 1 end end "
        "local x = 0 for v in it, nil, 0 do x = x + v * 2 - 1 end g.print(x)",
        "local function step(c) local y = c if y < 200 then return y + 1 end end "
        "local function it(s, c) return step(c) end "
        "local n = 0 for v in it, nil, 0 do for w in it, nil, 190 do n = n + w end end "
        "g.print(n)",
        "local function it(t, i) i = i + 1 local v = t[i] if v then return i, v end end "
        "local t = {} for i = 1, 120 do t[i] = i * 3 end "
        "local s = 0 for round = 1, 5 do for i, v in it, t, 0 do if v % 2 == 0 then s = s + v "
        "end end end g.print(s)",
    };
    for (const char* program : programs) {
        std::string through_call = program;
        // The search may resume at the same position because the replacement no longer contains
        // the pattern; 6 is the length of "(s, c)".
        for (size_t at = 0; (at = through_call.find("(s, c)", at)) != std::string::npos;)
            through_call.replace(at, 6, "(s, c, ...)");
        for (size_t at = 0; (at = through_call.find("(t, i)", at)) != std::string::npos;)
            through_call.replace(at, 6, "(t, i, ...)");
        // If no parameter list matched, the program would be compared with itself and pass without
        // testing anything.
        ASSERT_NE(through_call, program);
        // Period 1 exposes each place where control can be handed over; the longer ones also show
        // that the count left over is carried into and out of the iterator in the same way.
        for (int period : {1, 3, 7, 64}) {
            EXPECT_EQ(safepoint_trace(program, period), safepoint_trace(through_call, period))
                << program << " with period " << period;
        }
    }
}

TEST(DeviceBuild, LimitsAndTexts) {
    LuaTestHost host;
    lua_State* L = host.state();
    EXPECT_EQ(std::string(lua_typename(L, LUA_TNONE)), "novl");
    // A request just under the limit succeeds, and one above it is answered with false, not with
    // an error.
    EXPECT_TRUE(lua_checkstack(L, 5990));
    EXPECT_FALSE(lua_checkstack(L, 6001));

    struct Case {
        const char* program;
        const char* error;
    };
    // The programs share one state, so each failure must leave it usable for the next. In the
    // first, the addition after the call keeps it from being a tail call, so each level holds its
    // frame and memory runs out. In the second, reading t[k] inside the __index function calls
    // that function again, nesting in C until the limit is met.
    const Case cases[] = {
        // The device's heap fills before the stack reaches its size limit.
        {"local function f(n) return 1 + f(n + 1) end f(1)", "\n\rlua:not enough memory"},
        {"local t = lib.setmetatable({}, {__index = function(t, k) return t[k] end}) return t.x",
         "C stack overflow"},
        {"return table.insert()", "bad argument #1 to 'insert' (table expected, got novl)"},
        // Iterators of generic fors nested in one another count as C calls.
        {"local function it(s, c) if c < 300 then for v in it, nil, c + 1 do end end end "
         "for v in it, nil, 0 do end",
         "C stack overflow"},
    };
    for (const Case& c : cases) {
        std::string error = host.run_source(c.program);
        // The text is searched for and not compared whole, because a message may start with the
        // position in the script.
        EXPECT_NE(error.find(c.error), std::string::npos) << c.program << " gave " << error;
    }
}

TEST(DeviceBuild, PanicTextCarriesTheErrorValue) {
    LuaTestHost host;
    lua_State* L = host.state();
    lua_pushstring(L, "boom");
    EXPECT_EQ(ldev_panic_text(L), "PANIC: unprotected error in call to Lua API (boom)\n");
    lua_pushboolean(L, 1);
    // A boolean has no string form in the C API, so the text shows "(null)" inside the usual
    // parentheses.
    EXPECT_EQ(ldev_panic_text(L), "PANIC: unprotected error in call to Lua API ((null))\n");
    // Both pushed values are still on the stack: building the text reads the top value without
    // removing it.
    lua_pop(L, 2);
}

}  // namespace
