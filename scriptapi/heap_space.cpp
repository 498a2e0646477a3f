#include "scriptapi/heap_space.h"

#include "scriptapi/lua_api.h"

namespace scriptapi {

uint16_t heap_space(uint16_t heap_end_paragraphs) {
    return uint16_t(DATA_SEGMENT_BYTES - 16u * (uint32_t(heap_end_paragraphs) + 1) -
                    INTERPRETER_STACK_BYTES);
}

uint16_t heap_end_paragraphs(lua_State* L) {
    // A break inside a paragraph counts that paragraph.
    return uint16_t((uint32_t(ldev_heap_break(L)) + 15) / 16);
}

}  // namespace scriptapi
