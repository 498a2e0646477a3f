// Builds device chunks byte by byte, for loader and virtual-machine tests
// that need chunks the compiler would never write.
#ifndef chunk_builder_h
#define chunk_builder_h

#include <cstdint>
#include <string>
#include <vector>

struct ChunkConstant {
    int type = 0;  // the type byte as written (0 nil, 1 boolean, 3 number, 4 string, or any other)
    float number = 0.0f;
    bool boolean = false;
    std::string text;

    static ChunkConstant nil() { return {}; }
    static ChunkConstant num(float x) { return {3, x, false, {}}; }
    static ChunkConstant str(std::string s) { return {4, 0.0f, false, std::move(s)}; }
};

struct ChunkFunction {
    uint8_t nups = 0;
    uint8_t params = 0;
    uint8_t vararg = 2;
    uint8_t max_stack = 2;
    std::vector<uint32_t> code;  // empty: a single RETURN 0 1
    std::vector<ChunkConstant> constants;
    std::vector<ChunkFunction> functions;
};

uint32_t op_abc(int op, int a, int b, int c);
uint32_t op_abx(int op, int a, int bx);
uint32_t op_asbx(int op, int a, int sbx);  // with the device's bias 32765
constexpr int RK_CONSTANT = 256;           // B or C: constant index + 256

std::vector<uint8_t> build_chunk(const ChunkFunction& main);

#endif
