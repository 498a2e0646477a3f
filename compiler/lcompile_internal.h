// Pieces of the compiler that work on the parsed function prototypes.
#ifndef lcompile_internal_h
#define lcompile_internal_h

#include "ldevprefix.h"

// The compiler's own copy of the core (namespace luac, see ldevprefix.h).
namespace luac {
#include "lauxlib.h"
#include "lobject.h"
#include "lopcodes.h"
#include "lstate.h"
}  // namespace luac

namespace luac {

// Writes `main' in the device's chunk format. Returns false, with the reason
// and the line it belongs to, when the device could not load the chunk.
struct ChunkProblem {
    int line = 0;
    std::string message;
};
bool dump_device_chunk(const Proto* main, std::vector<uint8_t>* out, ChunkProblem* problem);

// Every function's instructions, constants, locals, upvalues and lines.
std::string list_functions(const Proto* main);

}  // namespace luac

#endif
