#pragma once
// The single way the interpreter ends: the device is put back the way it was found
// (mono mode, the muted vectors, the contrast level, an empty keyboard buffer), then
// DOS ends the program. The return code DOS sees is always 0.

#include <cstdint>

#include "interpreter/host/host.h"

namespace interpreter {

[[noreturn]] void host_exit(Host& host, int16_t code);

}  // namespace interpreter
