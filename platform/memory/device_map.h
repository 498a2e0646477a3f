#pragma once
// The operating system's fixed addresses, as programs find them: the memory DOS gives a
// program, where the file store is published, where an interpreter's file runs in place.
// Each device area has its own layout header in platform/layout/ (screen memory and the
// LCD, the key matrix, vectors and the BIOS data area, the seed ports); this one brings
// in the vectors and screen memory too, for the code that always used them from here.
// Program-owned layouts (the hand-off memory) live with the code that owns them.

#include <cstdint>

#include "platform/layout/bios.h"
#include "platform/layout/screen.h"

namespace platform {

// The word that locates the file store's area table.
constexpr uint16_t STORE_TABLE_WORD_SEG = 0x004E;

// Where the device keeps the interpreter's file so that it runs in place.
constexpr uint16_t INTERPRETER_FILE_SEG = 0x4060;
// Files kept for running in place lie below the top of conventional memory.
constexpr uint32_t CONVENTIONAL_MEMORY_END = 0xA0000;

// Memory DOS gives the program it starts: the program segment prefix at
// DOS_PROGRAM_SEG, the load module right after it, and everything up to screen memory.
constexpr uint16_t DOS_PROGRAM_SEG = 0x0800;
constexpr uint16_t DOS_MEMORY_END_SEG = SCREEN_SEG;

}  // namespace platform
