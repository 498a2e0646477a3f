/*
 * Serialises a ChunkFunction tree into the bytes of a device chunk: build_chunk lays down a fixed
 * 12-byte header, then function appends the main function and calls itself for each nested one.
 * Multi-byte fields pass through u16 and u32, low byte first, so their order does not depend on
 * the host. Counts are cut to 16 bits and contents are not validated, so a test can describe a
 * malformed chunk.
 */
#include "chunk_builder.h"

#include <cstring>

namespace {

constexpr int OP_RETURN_CODE = 30;

void u16(std::vector<uint8_t>* out, unsigned v) {
    out->push_back(static_cast<uint8_t>(v));
    out->push_back(static_cast<uint8_t>(v >> 8));
}

void u32(std::vector<uint8_t>* out, uint32_t v) {
    u16(out, v & 0xFFFF);
    u16(out, v >> 16);
}

// The length counts the closing zero: "ab" gives 3, the two letters and 0. An empty string
// therefore has length 1 and stays distinct from an absent one, which is length 0 alone.
void text(std::vector<uint8_t>* out, const std::optional<std::string>& s) {
    if (!s) {
        u16(out, 0);
        return;
    }
    u16(out, static_cast<unsigned>(s->size() + 1));
    out->insert(out->end(), s->begin(), s->end());
    out->push_back(0);
}

void function(std::vector<uint8_t>* out, const ChunkFunction& f) {
    u16(out, 0);  // source: the enclosing one
    u16(out, 0);
    u16(out, 0);
    out->push_back(f.nups);
    out->push_back(f.params);
    out->push_back(f.vararg);
    out->push_back(f.max_stack);
    // A copy, so that the default RETURN also counts in the end position of the local names below.
    std::vector<uint32_t> code = f.code;
    if (code.empty()) code.push_back(op_abc(OP_RETURN_CODE, 0, 1, 0));
    u16(out, static_cast<unsigned>(code.size()));
    for (uint32_t i : code) u32(out, i);
    u16(out, static_cast<unsigned>(f.constants.size()));
    for (const ChunkConstant& k : f.constants) {
        out->push_back(static_cast<uint8_t>(k.type));
        if (k.type == 1) out->push_back(k.boolean ? 1 : 0);
        if (k.type == 3) {
            uint32_t bits;
            std::memcpy(&bits, &k.number, sizeof bits);
            u32(out, bits);
        }
        if (k.type == 4) text(out, k.absent ? std::nullopt : std::optional(k.text));
    }
    u16(out, static_cast<unsigned>(f.functions.size()));
    for (const ChunkFunction& nested : f.functions) function(out, nested);
    u16(out, 0);  // no line information
    u16(out, static_cast<unsigned>(f.local_names.size()));
    for (const std::optional<std::string>& name : f.local_names) {
        text(out, name);
        u16(out, 0);
        u16(out, static_cast<unsigned>(code.size()));
    }
    u16(out, static_cast<unsigned>(f.upvalue_names.size()));
    for (const std::optional<std::string>& name : f.upvalue_names) text(out, name);
}

}  // namespace

// C sits below B: bits 0 to 5 hold op, 6 to 13 A, 14 to 22 C and 23 to 31 B. RETURN 0 1 0 gives 30
// + (1 << 23) = 0x0080001E. Operands are not masked, so one too large spills into its neighbour.
uint32_t op_abc(int op, int a, int b, int c) {
    return static_cast<uint32_t>(op) | static_cast<uint32_t>(a) << 6 |
           static_cast<uint32_t>(c) << 14 | static_cast<uint32_t>(b) << 23;
}

uint32_t op_abx(int op, int a, int bx) {
    return static_cast<uint32_t>(op) | static_cast<uint32_t>(a) << 6 |
           static_cast<uint32_t>(bx) << 14;
}

uint32_t op_asbx(int op, int a, int sbx) {
    return op_abx(op, a, sbx + 32765);
}

std::vector<uint8_t> build_chunk(const ChunkFunction& main) {
    std::vector<uint8_t> out = {0x1B, 'L',  'u',  'a',  0x51, 0x00,
                                0x01, 0x02, 0x02, 0x04, 0x04, 0x00};
    function(&out, main);
    return out;
}
