#pragma once
// The interpreter's file VALDRUNE.EXE in its run-in-place layout (rxe_layout.h): the DOS
// executable header, the code image that runs in place at 0x4063:0000, the loader stub
// with its "XIP" header, the data segment's initial contents and the "dRXE" trailer.
// Whoever writes the interpreter's file into a drive folder writes these bytes.

#include <cstdint>
#include <span>
#include <vector>

#include "interpreter/image/rxe_layout.h"

namespace interpreter {

// Whether a file is in this layout: its three signatures, the header words the loader
// and the stub rely on, and the trailer.
bool is_interpreter_image(std::span<const uint8_t> file);

// The RXE_FILE_BYTES bytes of VALDRUNE.EXE.
std::vector<uint8_t> make_interpreter_image();

}  // namespace interpreter
