// Loading a chunk from a block of memory, read in place in one piece.
#include "ldevice.h"

namespace {

struct Block {
    const uint8_t* bytes;
    size_t length;
};

const char* read_block(lua_State*, void* data, size_t* size) {
    Block* block = static_cast<Block*>(data);
    *size = block->length;
    block->length = 0;  // the whole block at once, then end of input
    return reinterpret_cast<const char*>(block->bytes);
}

}  // namespace

int ldev_load_chunk(lua_State* L, const uint8_t* bytes, uint16_t length, const char* name) {
    Block block{bytes, length};
    return lua_load(L, read_block, &block, name);
}
