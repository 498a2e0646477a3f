#include "scriptapi/heap_space.h"

#include "scriptapi/lua_api.h"

namespace scriptapi {

namespace {
// Until the data-segment heap model gives its break: the interpreter's static data and
// the bytes the Lua state holds, as if the heap were packed.
constexpr uint32_t STATIC_DATA_BYTES = 4400;
}  // namespace

uint16_t heap_space(uint16_t heap_end_paragraphs) {
    return uint16_t(DATA_SEGMENT_BYTES - 16u * (uint32_t(heap_end_paragraphs) + 1) -
                    INTERPRETER_STACK_BYTES);
}

uint16_t heap_end_paragraphs(lua_State* L) {
    uint32_t in_use =
        uint32_t(lua_gc(L, LUA_GCCOUNT, 0)) * 1024 + uint32_t(lua_gc(L, LUA_GCCOUNTB, 0));
    return uint16_t((STATIC_DATA_BYTES + in_use + 15) / 16);
}

}  // namespace scriptapi
