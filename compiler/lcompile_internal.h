// Pieces of the compiler that work on the parsed function prototypes.
#ifndef lcompile_internal_h
#define lcompile_internal_h

#include <cstdint>
#include <string>
#include <vector>

#include "lobject.h"
#include "lstate.h"

// Writes `main' in the device's chunk format. Returns "" or the reason,
// with the line it belongs to, when the device could not load the chunk.
struct ChunkProblem {
  int line = 0;
  std::string message;
};
bool dump_device_chunk(const Proto* main, std::vector<uint8_t>* out, ChunkProblem* problem);

// Every function's instructions, constants, locals, upvalues and lines.
std::string list_functions(const Proto* main);

#endif
