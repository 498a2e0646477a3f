#pragma once
// The free-memory figure of misc "space": how far the interpreter's heap can still grow
// inside its 64 KiB data segment, less 16 bytes and less the stack.

#include <cstdint>

struct lua_State;

namespace scriptapi {

constexpr uint32_t DATA_SEGMENT_BYTES = 65536;
constexpr uint32_t INTERPRETER_STACK_BYTES = 4096;

// (65536 - 16 * (P + 1) - 4096) modulo 65536, P being the paragraphs from the start of
// the data segment to the end of the heap; a deficit wraps to a large value.
uint16_t heap_space(uint16_t heap_end_paragraphs);

// P for the state: its heap break (the end of its last block) in paragraphs, rounded up.
uint16_t heap_end_paragraphs(lua_State* L);

}  // namespace scriptapi
