// Builds device chunks byte by byte, for loader and virtual-machine tests
// that need chunks the compiler would never write.
#ifndef chunk_builder_h
#define chunk_builder_h

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct ChunkConstant {
    int type = 0;  // the type byte as written (0 nil, 1 boolean, 3 number, 4 string, or any other)
    float number = 0.0f;
    bool boolean = false;
    std::string text;
    bool absent = false;  // a string written with length 0, as for no text

    static ChunkConstant nil() { return {}; }
    static ChunkConstant num(float x) { return {3, x, false, {}}; }
    static ChunkConstant str(std::string s) { return {4, 0.0f, false, std::move(s)}; }
    static ChunkConstant absent_str() { return {4, 0.0f, false, {}, true}; }
};

struct ChunkFunction {
    uint8_t nups = 0;
    uint8_t params = 0;
    uint8_t vararg = 2;
    uint8_t max_stack = 2;
    std::vector<uint32_t> code;  // empty: a single RETURN 0 1
    std::vector<ChunkConstant> constants;
    std::vector<ChunkFunction> functions;
    // Debug information; a name without a value is written with length 0.
    std::vector<std::optional<std::string>> local_names;  // each live over the whole code
    std::vector<std::optional<std::string>> upvalue_names;
};

// The instruction set by number: Lua's 0..37, then the device's own 38..46.
namespace op {
enum : int {
    MOVE,
    LOADK,
    LOADBOOL,
    LOADNIL,
    GETUPVAL,
    GETGLOBAL,
    GETTABLE,
    SETGLOBAL,
    SETUPVAL,
    SETTABLE,
    NEWTABLE,
    SELF,
    ADD,
    SUB,
    MUL,
    DIV,
    MOD,
    POW,
    UNM,
    NOT,
    LEN,
    CONCAT,
    JMP,
    EQ,
    LT,
    LE,
    TEST,
    TESTSET,
    CALL,
    TAILCALL,
    RETURN,
    FORLOOP,
    FORPREP,
    TFORLOOP,
    SETLIST,
    CLOSE,
    CLOSURE,
    VARARG,
    SHOW,
    PLANES,
    CLS,
    KEY,
    FLOOR,
    SCROLLX,
    SCROLLY,
    SETX,
    BITMAP
};
}  // namespace op

uint32_t op_abc(int op, int a, int b, int c);
uint32_t op_abx(int op, int a, int bx);
uint32_t op_asbx(int op, int a, int sbx);  // with the device's bias 32765
constexpr int RK_CONSTANT = 256;           // B or C: constant index + 256

std::vector<uint8_t> build_chunk(const ChunkFunction& main);

#endif
