#pragma once
// Fixed addresses of the device's hardware, BIOS and operating system, as programs
// find them. Program-owned layouts (screen pages, hand-off memory) live with the code
// that owns them.

#include <cstdint>

namespace platform {

// Interrupt vectors the platform itself serves or raises.
constexpr uint8_t VECTOR_TIMER = 0x08;
constexpr uint8_t VECTOR_VIDEO = 0x10;
constexpr uint8_t VECTOR_KEYBOARD_SERVICE = 0x16;
constexpr uint8_t VECTOR_USER_TICK = 0x1C;
constexpr uint8_t VECTOR_DOS = 0x21;
constexpr uint8_t VECTOR_DISPLAY_SERVICE = 0x7C;
constexpr uint8_t VECTOR_QUIET = 0xFF;
// The LCD frame interrupt uses vector 2 on the model whose ROM byte is 'A', else 0x53.
constexpr uint8_t VECTOR_FRAME_A = 0x02;
constexpr uint8_t VECTOR_FRAME_OTHER = 0x53;

// BIOS data area (segment 0x40).
constexpr uint16_t BIOS_DATA_SEG = 0x0040;
constexpr uint16_t BIOS_CURSOR_COLUMN_OFF = 0x0050;
constexpr uint16_t BIOS_CURSOR_ROW_OFF = 0x0051;
constexpr uint16_t BIOS_TICK_COUNT_OFF = 0x006C;
constexpr uint16_t BIOS_CONTRAST_OFF = 0x00E5;
// Keyboard buffer: head and tail words, then 16 words of keystrokes (linear 0x41A..0x43D).
constexpr uint32_t BIOS_KBD_HEAD = 0x41A;
constexpr uint32_t BIOS_KBD_TAIL = 0x41C;
constexpr uint32_t BIOS_KBD_BUFFER = 0x41E;
constexpr uint32_t BIOS_KBD_BUFFER_END = 0x43E;

// ROM byte telling the device model.
constexpr uint16_t ROM_MODEL_SEG = 0xC000;
constexpr uint16_t ROM_MODEL_OFF = 0x000C;

// The 8 x 8 system font: 256 characters of 8 bytes, top row first, bit 7 leftmost.
constexpr uint16_t SYSTEM_FONT_SEG = 0xCE50;

// The word that locates the file store's area table.
constexpr uint16_t STORE_TABLE_WORD_SEG = 0x004E;

// Where the device keeps the interpreter's file so that it runs in place.
constexpr uint16_t INTERPRETER_FILE_SEG = 0x4060;
// Files kept for running in place lie below the top of conventional memory.
constexpr uint32_t CONVENTIONAL_MEMORY_END = 0xA0000;

// Memory DOS gives the program it starts: the program segment prefix at
// DOS_PROGRAM_SEG, the load module right after it, and everything up to screen memory.
constexpr uint16_t DOS_PROGRAM_SEG = 0x0800;
constexpr uint16_t DOS_MEMORY_END_SEG = 0x1A20;

}  // namespace platform
