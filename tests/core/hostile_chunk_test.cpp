// Chunks the compiler never writes, made the way an attacker would: the loader's check
// refuses each, or it runs (to its end, to an error, or until the instruction budget
// stops it) without reading or writing outside its own objects. The sanitizer build
// is what watches the second half.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chunk_builder.h"
#include "lua_test_host.h"

namespace {

using namespace op;

// Refused means that the load itself fails with the instruction check's message. Runs means only
// that the load succeeds; how the run then ends is compared with the case's `error`.
enum class Expect { Refused, Runs };

// One row of the table. `what` names the row in a failure, and `f` is the main function from which
// the test builds the chunk.
struct Case {
    const char* what;
    ChunkFunction f;
    Expect expect;
    const char* error = "";  // for a run: part of the error it ends with, if any
};

// A function of `stack` registers whose code is `code` then RETURN 0 1.
ChunkFunction code(std::vector<uint32_t> instructions, int stack = 2) {
    ChunkFunction f;
    // Valid registers are 0 to stack - 1. With the default of 2, register 1 is the last inside the
    // frame and register 2 the first outside it.
    f.max_stack = static_cast<uint8_t>(stack);
    f.code = std::move(instructions);
    // Every list of instructions gets this ending, so a row shows only what it is about. It also
    // means that the last listed instruction is followed by a RETURN: an EQ listed alone has a
    // RETURN where its JMP must be, and a SETLIST with C = 0 listed last would have to take the
    // RETURN as its count word.
    f.code.push_back(op_abc(RETURN, 0, 1, 0));
    return f;
}

// Takes the function by value and hands it back, as the other wrappers do, so that they nest: a
// row can add a child to some code and then constants to the result.
ChunkFunction with_constants(ChunkFunction f, std::vector<ChunkConstant> k) {
    f.constants = std::move(k);
    return f;
}

// The count and the names are set separately, so that a row can make them disagree: 2 upvalues
// with the single name "a" must be refused, while 2 upvalues with no names stand for a stripped
// chunk and load.
ChunkFunction with_upvalues(ChunkFunction f, uint8_t nups,
                            std::vector<std::optional<std::string>> names = {}) {
    f.nups = nups;
    f.upvalue_names = std::move(names);
    return f;
}

// The VARARG row that uses this asks for B - 1 = 1 value into register 0, which fits the frame of
// 2. Only the cleared flag is left as a reason to refuse it.
ChunkFunction not_vararg(ChunkFunction f) {
    f.vararg = 0;
    return f;
}

// A main function holding one nested function with `nups` upvalues.
ChunkFunction with_child(ChunkFunction f, uint8_t nups) {
    // The child's upvalue count decides how many words after a CLOSURE belong to it: one MOVE or
    // GETUPVAL for each upvalue, telling where to capture it from. With 3 upvalues and one MOVE
    // before the final RETURN, the code ends too early. The child is otherwise left at its
    // defaults, as its own code is not what these rows test.
    ChunkFunction child;
    child.nups = nups;
    f.functions.push_back(child);
    return f;
}

// Makes an operand that names a constant instead of a register. The index is not checked against
// the constants: in a function with one constant, k(0) is the last valid operand and k(1) the
// first past the end.
uint32_t k(int index) {
    return static_cast<uint32_t>(RK_CONSTANT + index);
}

// The offset counts from the instruction after the jump. At index 1, jmp(-2) goes to 1 + 1 - 2 =
// 0, back to the TFORLOOP before it. In the row that jumps into a SETLIST count word, jmp(1) at
// index 1 goes to 3, where the word after the SETLIST at 2 is data, not an instruction.
uint32_t jmp(int sbx) {
    return op_asbx(JMP, 0, sbx);
}

// The raw 16-bit jump field, for offsets op_asbx cannot bias.
uint32_t jmp_field(int bx) {
    // The two rows that use this take the neighbouring fields 0xFFFC and 0xFFFD for offsets of
    // 32767 and -32768, the point where a signed 16-bit offset wraps round. Both targets lie far
    // outside code of two instructions.
    return op_abx(JMP, 0, bx);
}

// Many rows come in pairs on either side of a limit, so that a check that is too strict fails as
// surely as one that is too lax. MOVE into register 1 of a frame of 2 runs and into register 2 is
// refused. FORLOOP at register 0 uses registers 0 to 3, so 4 registers are enough and 3 are not.
// When adding a row, keep everything but the tested operand valid, as a refusal does not say which
// instruction caused it.
std::vector<Case> hostile_cases() {
    // A number where a name is needed: GETGLOBAL 0 is within the constants here and is refused for
    // the constant's type alone.
    const ChunkConstant one = ChunkConstant::num(1);
    // A valid key for SELF, so that its row can only fail on registers: SELF into register 1 also
    // writes register 2, past the frame of 2.
    const ChunkConstant name = ChunkConstant::str("x");
    // Table size bytes hold a 3-bit mantissa below a 5-bit exponent. Byte 231 is exponent 28,
    // mantissa 7: (8 + 7) << 27 = 2013265920, which fits an int, so it loads and fails only when
    // run. Byte 232 is exponent 29, mantissa 0: 8 << 28 = 2147483648, one more than an int holds.
    // TFORLOOP at register 0 copies its iterator call to registers 3 to 5, so it needs 6 registers
    // even for one result.
    return {
        // Registers, constants and upvalues out of range.
        {"MOVE into a register past the frame", code({op_abc(MOVE, 2, 0, 0)}), Expect::Refused},
        {"MOVE from a register past the frame", code({op_abc(MOVE, 0, 2, 0)}), Expect::Refused},
        {"MOVE within the frame", code({op_abc(MOVE, 1, 0, 0)}), Expect::Runs},
        {"GETTABLE with a key past the frame", code({op_abc(GETTABLE, 0, 0, 5)}), Expect::Refused},
        {"ADD of a constant past the constants",
         with_constants(code({op_abc(ADD, 0, k(1), k(0))}), {one}), Expect::Refused},
        {"LOADK past the constants", with_constants(code({op_abx(LOADK, 0, 1)}), {one}),
         Expect::Refused},
        {"LOADK with a negative Bx", with_constants(code({op_abx(LOADK, 0, 0x8000)}), {one}),
         Expect::Refused},
        {"LOADK with the largest Bx", with_constants(code({op_abx(LOADK, 0, 0x3FFFF)}), {one}),
         Expect::Refused},
        {"LOADK with Bx bits above the 16 read",
         with_constants(code({op_abx(LOADK, 0, 0x10000)}), {one}), Expect::Runs},
        {"GETGLOBAL of a number constant", with_constants(code({op_abx(GETGLOBAL, 0, 0)}), {one}),
         Expect::Refused},
        {"GETUPVAL without upvalues", code({op_abc(GETUPVAL, 0, 0, 0)}), Expect::Refused},
        {"SETUPVAL past the upvalues", with_upvalues(code({op_abc(SETUPVAL, 0, 1, 0)}), 1),
         Expect::Refused},
        {"SELF with its second register past the frame",
         with_constants(code({op_abc(SELF, 1, 0, k(0))}), {name}), Expect::Refused},
        {"CONCAT of a single register", code({op_abc(CONCAT, 0, 1, 1)}), Expect::Refused},
        {"CONCAT ending past the frame", code({op_abc(CONCAT, 0, 0, 2)}), Expect::Refused},

        // Upvalue names: one per upvalue, or none at all.
        {"upvalue names for every upvalue", with_upvalues(code({}), 2, {"a", "b"}), Expect::Runs},
        {"upvalue names stripped", with_upvalues(code({}), 2), Expect::Runs},
        {"fewer upvalue names than upvalues", with_upvalues(code({}), 2, {"a"}), Expect::Refused},
        {"more upvalue names than upvalues", with_upvalues(code({}), 1, {"a", "b"}),
         Expect::Refused},

        // LOADNIL ranges.
        {"LOADNIL past the frame", code({op_abc(LOADNIL, 0, 2, 0)}), Expect::Refused},
        {"LOADNIL ending below its start", code({op_abc(LOADNIL, 1, 0, 0)}), Expect::Runs},
        {"LOADNIL over the whole frame", code({op_abc(LOADNIL, 0, 1, 0)}), Expect::Runs},

        // Table sizes: a size byte from 232 on decodes past an int.
        {"NEWTABLE with array size byte 232", code({op_abc(NEWTABLE, 0, 232, 0)}), Expect::Refused},
        {"NEWTABLE with hash size byte 232", code({op_abc(NEWTABLE, 0, 0, 232)}), Expect::Refused},
        {"NEWTABLE with both size bytes 255", code({op_abc(NEWTABLE, 0, 255, 255)}),
         Expect::Refused},
        {"NEWTABLE with array size byte 231", code({op_abc(NEWTABLE, 0, 231, 0)}), Expect::Runs,
         "memory"},
        {"NEWTABLE with hash size byte 231", code({op_abc(NEWTABLE, 0, 0, 231)}), Expect::Runs,
         "table overflow"},

        // Numeric and generic loops on what they do not expect.
        {"FORLOOP on nils, without FORPREP", code({op_asbx(FORLOOP, 0, -1)}, 4), Expect::Runs},
        {"FORLOOP on a table and strings",
         with_constants(code({op_abc(NEWTABLE, 0, 0, 0), op_abx(LOADK, 1, 0), op_abx(LOADK, 2, 0),
                              op_asbx(FORLOOP, 0, -1)},
                             4),
                        {name}),
         Expect::Runs},
        {"FORLOOP with its registers past the frame", code({op_asbx(FORLOOP, 0, -1)}, 3),
         Expect::Refused},
        {"FORPREP on nils", code({op_asbx(FORPREP, 0, 0)}, 4), Expect::Runs,
         "'for' initial value must be a number"},
        {"TFORLOOP on a nil", code({op_abc(TFORLOOP, 0, 0, 1), jmp(-2)}, 6), Expect::Runs,
         "attempt to call a nil value"},
        {"TFORLOOP on a number",
         with_constants(code({op_abx(LOADK, 0, 0), op_abc(TFORLOOP, 0, 0, 1), jmp(-2)}, 6), {one}),
         Expect::Runs, "attempt to call a number value"},
        {"TFORLOOP giving no results", code({op_abc(TFORLOOP, 0, 0, 0), jmp(-2)}, 6),
         Expect::Refused},
        {"TFORLOOP with results past the frame", code({op_abc(TFORLOOP, 0, 0, 10), jmp(-2)}, 6),
         Expect::Refused},
        {"TFORLOOP without room to call its iterator",
         code({op_abc(TFORLOOP, 0, 0, 1), jmp(-2)}, 5), Expect::Refused},
        {"TFORLOOP without its JMP", code({op_abc(TFORLOOP, 0, 0, 1), op_abc(MOVE, 0, 0, 0)}, 6),
         Expect::Refused},
        {"TFORLOOP just before the final RETURN", code({op_abc(TFORLOOP, 0, 0, 1)}, 6),
         Expect::Refused},

        // SETLIST counts and targets.
        {"SETLIST with count word 0",
         code({op_abc(NEWTABLE, 0, 0, 0), op_abc(SETLIST, 0, 1, 0), 0}), Expect::Runs},
        {"SETLIST with count word 32767",
         code({op_abc(NEWTABLE, 0, 0, 0), op_abc(SETLIST, 0, 1, 0), 0x7FFF}), Expect::Runs},
        {"SETLIST with a negative count word",
         code({op_abc(NEWTABLE, 0, 0, 0), op_abc(SETLIST, 0, 1, 0), 0xFFFF8000u}), Expect::Runs},
        {"SETLIST with count word all ones",
         code({op_abc(NEWTABLE, 0, 0, 0), op_abc(SETLIST, 0, 1, 0), 0xFFFFFFFFu}), Expect::Runs},
        {"SETLIST of the largest block number",
         code({op_abc(NEWTABLE, 0, 0, 0), op_abc(SETLIST, 0, 1, 511)}), Expect::Runs},
        {"SETLIST of values past the frame",
         code({op_abc(NEWTABLE, 0, 0, 0), op_abc(SETLIST, 0, 5, 1)}), Expect::Refused},
        {"SETLIST into a number",
         with_constants(code({op_abx(LOADK, 0, 0), op_abc(SETLIST, 0, 1, 1)}), {one}),
         Expect::Runs},
        {"SETLIST of an open list with no call before",
         code({op_abc(NEWTABLE, 0, 0, 0), op_abc(SETLIST, 0, 0, 1)}, 8), Expect::Runs},
        {"SETLIST whose count word is the final RETURN",
         code({op_abc(NEWTABLE, 0, 0, 0), op_abc(SETLIST, 0, 1, 0)}), Expect::Refused},

        // Closures and their upvalue pseudo-instructions.
        {"CLOSURE past the functions", with_child(code({op_abx(CLOSURE, 0, 1)}), 0),
         Expect::Refused},
        {"CLOSURE with a negative Bx", with_child(code({op_abx(CLOSURE, 0, 0xFFFF)}), 0),
         Expect::Refused},
        {"CLOSURE with a LOADK for an upvalue",
         with_constants(with_child(code({op_abx(CLOSURE, 0, 0), op_abx(LOADK, 0, 0)}), 1), {one}),
         Expect::Refused},
        {"CLOSURE capturing a register past the frame",
         with_child(code({op_abx(CLOSURE, 0, 0), op_abc(MOVE, 0, 7, 0)}), 1), Expect::Refused},
        {"CLOSURE capturing an upvalue its maker lacks",
         with_child(code({op_abx(CLOSURE, 0, 0), op_abc(GETUPVAL, 0, 0, 0)}), 1), Expect::Refused},
        {"CLOSURE with more upvalues than instructions left",
         with_child(code({op_abx(CLOSURE, 0, 0), op_abc(MOVE, 0, 1, 0)}), 3), Expect::Refused},
        {"CLOSURE made and called",
         with_child(code({op_abx(CLOSURE, 0, 0), op_abc(MOVE, 0, 1, 0), op_abc(CALL, 0, 1, 1)}), 1),
         Expect::Runs},

        // Results left open for the next instruction.
        {"VARARG in a function without varargs", not_vararg(code({op_abc(VARARG, 0, 2, 0)})),
         Expect::Refused},
        {"VARARG past the frame", code({op_abc(VARARG, 0, 4, 0)}), Expect::Refused},
        {"VARARG open, then an instruction that does not take it",
         code({op_abc(VARARG, 0, 0, 0), op_abc(MOVE, 0, 0, 0)}), Expect::Refused},
        {"VARARG open, then a call above it",
         code({op_abc(VARARG, 0, 0, 0), op_abc(CALL, 1, 0, 1)}), Expect::Refused},
        {"VARARG open, then returned", code({op_abc(VARARG, 0, 0, 0), op_abc(RETURN, 0, 0, 0)}),
         Expect::Runs},
        {"CALL open, then a call above it", code({op_abc(CALL, 0, 1, 0), op_abc(CALL, 1, 0, 1)}),
         Expect::Refused},
        {"CALL open, then a table filled above it",
         code({op_abc(CALL, 0, 1, 0), op_abc(SETLIST, 1, 0, 1)}), Expect::Refused},
        {"TAILCALL asking for a fixed count", code({op_abc(TAILCALL, 0, 1, 2)}), Expect::Refused},

        // Jumps: out of the code, and into the middle of pseudo-instructions.
        {"JMP past the end", code({jmp(5)}), Expect::Refused},
        {"JMP before the start", code({jmp(-3)}), Expect::Refused},
        {"JMP by -32768", code({jmp_field(0xFFFD)}), Expect::Refused},
        {"JMP by 32767", code({jmp_field(0xFFFC)}), Expect::Refused},
        {"JMP into a SETLIST count word",
         code({op_abc(NEWTABLE, 0, 0, 0), jmp(1), op_abc(SETLIST, 0, 1, 0),
               op_abc(LOADNIL, 0, 255, 0)}),
         Expect::Refused},
        {"JMP past a count word that looks like a SETLIST",
         code({op_abc(NEWTABLE, 0, 0, 0), jmp(2), op_abc(SETLIST, 0, 1, 0),
               op_abc(SETLIST, 0, 1, 0), op_abc(MOVE, 0, 0, 0)}),
         Expect::Runs},
        {"FORPREP into a SETLIST count word",
         code({op_asbx(FORPREP, 0, 1), op_abc(SETLIST, 0, 1, 0), op_abc(LOADNIL, 0, 255, 0)}, 4),
         Expect::Refused},
        {"JMP into a closure's upvalue pseudo-instruction",
         with_child(code({jmp(1), op_abx(CLOSURE, 0, 0), op_abc(MOVE, 0, 1, 0)}), 1), Expect::Runs},
        {"LOADBOOL C=1 onto a SETLIST count word",
         code({op_abc(NEWTABLE, 0, 0, 0), op_abc(LOADBOOL, 1, 0, 1), op_abc(SETLIST, 0, 1, 0),
               op_abc(LOADNIL, 0, 255, 0)}),
         Expect::Refused},
        {"LOADBOOL C=2 onto a SETLIST count word",
         code({op_abc(NEWTABLE, 0, 0, 0), op_abc(LOADBOOL, 1, 0, 2), op_abc(SETLIST, 0, 1, 0),
               op_abx(CLOSURE, 0, 200)}),
         Expect::Refused},
        {"LOADBOOL C=255 past the final RETURN", code({op_abc(LOADBOOL, 0, 0, 255)}),
         Expect::Refused},
        {"LOADBOOL C=2 past a closure's head",
         with_child(code({op_abc(LOADBOOL, 1, 0, 2), op_abx(CLOSURE, 0, 0), op_abc(MOVE, 0, 1, 0)}),
                    1),
         Expect::Refused},
        {"LOADBOOL C=2 skipping a LOADBOOL",
         code({op_abc(LOADBOOL, 0, 0, 2), op_abc(LOADBOOL, 0, 1, 0)}), Expect::Runs},
        {"EQ without its JMP", code({op_abc(EQ, 0, 0, 0), op_abc(MOVE, 0, 0, 0)}), Expect::Refused},
        {"EQ just before the final RETURN", code({op_abc(EQ, 0, 0, 0)}), Expect::Refused},
        {"a test jumping into a SETLIST count word",
         code({op_abc(NEWTABLE, 0, 0, 0), op_abc(TEST, 0, 0, 1), jmp(1), op_abc(SETLIST, 0, 1, 0),
               op_abc(LOADNIL, 0, 255, 0)}),
         Expect::Refused},

        // The device's own instructions with operands that make no sense.
        {"SHOW into a register past the frame", code({op_abc(SHOW, 5, 0, 0)}), Expect::Refused},
        {"PLANES of register 255", code({op_abc(PLANES, 0, 255, 0)}), Expect::Runs},
        {"CLS of a constant past the constants", code({op_abc(CLS, 0, k(200), 0)}), Expect::Runs},
        {"KEY of a register past the frame", code({op_abc(KEY, 0, 9, 0)}), Expect::Refused},
        {"KEY of a table", code({op_abc(NEWTABLE, 0, 0, 0), op_abc(KEY, 1, 0, 0)}), Expect::Runs},
        {"FLOOR of a string",
         with_constants(code({op_abx(LOADK, 0, 0), op_abc(FLOOR, 1, 0, 0)}), {name}), Expect::Runs},
        {"SCROLLX of registers past the frame", code({op_abc(SCROLLX, 0, 255, 255)}), Expect::Runs},
        {"SCROLLY of constants past the constants",
         with_constants(code({op_abc(SCROLLY, 0, k(255), k(1))}), {name}), Expect::Runs},
        {"SETX of register 300", code({op_abc(SETX, 0, 300, 0)}), Expect::Runs},
        {"BITMAP of a string past the constants",
         with_constants(code({op_abc(BITMAP, 0, k(0), k(1))}), {name}), Expect::Runs},
        {"BITMAP with A past the frame", code({op_abc(BITMAP, 9, 0, 0)}), Expect::Refused},
        {"opcode 63", code({op_abc(63, 0, 0, 0)}), Expect::Refused},
    };
}

// Carries nothing: its type alone tells a spent budget from a Lua error, which comes back as the
// status of lua_pcall.
struct OutOfBudget {};

// Safepoint callback; `user` points to the test's own counter, which must therefore live as long
// as the state can run code.
void spend(lua_State*, void* user, uint32_t instructions) {
    // Signed and 64 bits wide, so that taking off more than is left gives a negative number
    // instead of wrapping to a huge budget. If each call reports 1000 instructions, a budget of
    // 100000 reaches 0 on the hundredth call, which throws.
    int64_t& left = *static_cast<int64_t*>(user);
    left -= instructions;
    if (left <= 0) throw OutOfBudget{};
}

// Host ends of the extra instructions that read every byte of what they are given.
struct ReadingHost {
    // No check looks at this total; adding to it is what makes read() touch each byte. Being
    // unsigned, it may wrap.
    unsigned sum = 0;
    // Trusts `length` completely, and that is the point: if an operand that makes no sense arrived
    // with a length beyond its bytes, this loop would read past them and the sanitizer would
    // report it. With length 0 the pointer is not followed.
    void read(const LdevValue& v) {
        sum += static_cast<unsigned>(v.type) + (v.number != 0 ? 1u : 0u);
        for (size_t i = 0; i < v.length; i++) sum += static_cast<uint8_t>(v.bytes[i]);
    }
    // The lambdas below capture nothing, so each finds its host again through the user pointer.
    static ReadingHost& of(void* user) { return *static_cast<ReadingHost*>(user); }
    LdevExtraOps ops() {
        LdevExtraOps o;
        // The returned table points back at this object, which has to outlive its use by the
        // state.
        o.user = this;
        o.planes = [](lua_State*, void* u, const LdevValue& b) { of(u).read(b); };
        // One reader serves all the operations with a single operand and no result, and `scrollx`
        // below does the same for those with two.
        o.cls = o.planes;
        o.setx = o.planes;
        o.key = [](lua_State*, void* u, const LdevValue& b) {
            of(u).read(b);
            // The answer does not depend on the operand, so KEY of a table gives a result like any
            // other key.
            return true;
        };
        o.scrollx = [](lua_State*, void* u, const LdevValue& b, const LdevValue& c) {
            of(u).read(b);
            of(u).read(c);
        };
        o.scrolly = o.scrollx;
        o.bitmap = o.scrollx;
        return o;
    }
};

// Installs the reading operations and the budget before loading, then splits on the expected
// outcome: a refused chunk ends at its load message, an accepted one is called and its ending
// compared. A run may end in any way its row allows; bad memory accesses are left to the
// sanitizer, which stops or reports on its own.
TEST(HostileChunks, AreRefusedOrRunWithinTheirObjects) {
    for (const Case& c : hostile_cases()) {
        // All rows share the same assertions, so the trace is what tells which one failed.
        SCOPED_TRACE(c.what);
        // A new state for each row: a refused load leaves its message on the stack, and a run cut
        // short by the exception leaves its call unfinished, neither of which may reach the next
        // row.
        LuaTestHost host;
        lua_State* L = host.state();
        ReadingHost reader;
        const LdevExtraOps ops = reader.ops();
        ldev_set_extra_ops(L, &ops);
        // Some rows can loop without end: FORLOOP with offset -1 at index 0 jumps to 0 + 1 - 1 =
        // 0, itself.
        int64_t budget = 100000;
        ldev_set_safepoint(L, spend, &budget, 1000);

        const std::vector<uint8_t> chunk = build_chunk(c.f);
        // The cast to 16 bits loses nothing here, as these chunks hold a handful of instructions
        // each.
        const int loaded =
            ldev_load_chunk(L, chunk.data(), static_cast<uint16_t>(chunk.size()), "MAIN");
        // Copies the message but does not pop it. After a successful load the top of the stack is
        // the function, ready for lua_pcall.
        const std::string load_error = loaded ? lua_tostring(L, -1) : "";
        if (c.expect == Expect::Refused) {
            // Compares the whole text, so a chunk turned away for another reason, such as a bad
            // constant or string, fails its row instead of passing by accident.
            EXPECT_EQ(load_error, "MAIN: bad code in precompiled chunk");
            continue;
        }
        // Stops the whole test, unlike the check above: without a loaded function there would be
        // nothing right to call.
        ASSERT_EQ(load_error, "");
        std::string error;
        try {
            if (lua_pcall(L, 0, 0, 0) != 0) error = lua_tostring(L, -1);
        } catch (const OutOfBudget&) {
            // Put into the same string as a Lua error, so a row that names an error fails if it
            // runs out of budget first, while a row that names none accepts this ending too.
            error = "out of budget";
        }
        // Looks for a part of the message, since the full text may also carry a position or a
        // variable's name.
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        // Locals go in reverse order, so `ops` and `reader` end before the host closes its state;
        // after a run, this takes them off the state first.
        ldev_set_extra_ops(L, nullptr);
    }
}

}  // namespace
