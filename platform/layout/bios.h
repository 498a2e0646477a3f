#pragma once
// Interrupt vectors and the BIOS data area: which vector serves what, and where the BIOS
// and the OS keep the cursor, the tick count, the contrast byte and the keyboard buffer;
// the ROM byte that tells the device model and the system font's place.

#include <cstdint>

#include "platform/memory/far_ptr.h"

namespace platform {

// The vectors the platform serves or raises, and those the interpreter silences while a
// script runs.
constexpr uint8_t VECTOR_TIMER = 0x08;
constexpr uint8_t VECTOR_KEYBOARD = 0x09;  // the keyboard hardware interrupt
constexpr uint8_t VECTOR_VIDEO = 0x10;
constexpr uint8_t VECTOR_KEYBOARD_SERVICE = 0x16;
constexpr uint8_t VECTOR_TIME_SERVICE = 0x1A;
constexpr uint8_t VECTOR_CTRL_BREAK = 0x1B;
constexpr uint8_t VECTOR_USER_TICK = 0x1C;
constexpr uint8_t VECTOR_DOS = 0x21;
constexpr uint8_t VECTOR_CTRL_C = 0x23;
constexpr uint8_t VECTOR_DOS_IDLE = 0x28;
constexpr uint8_t VECTOR_SYSTEM_HOOK_4A = 0x4A;
constexpr uint8_t VECTOR_DISPLAY_SERVICE = 0x7C;
constexpr uint8_t VECTOR_SYSTEM_HOOK_7D = 0x7D;
constexpr uint8_t VECTOR_QUIET = 0xFF;  // the handler that does nothing
// The LCD frame interrupt uses vector 2 on the model whose ROM byte is 'A', else 0x53.
constexpr uint8_t VECTOR_FRAME_A = 0x02;
constexpr uint8_t VECTOR_FRAME_OTHER = 0x53;

// BIOS data area (segment 0x40).
constexpr uint16_t BIOS_DATA_SEG = 0x0040;
constexpr uint32_t BIOS_DATA = linear(BIOS_DATA_SEG, 0);
constexpr uint16_t BIOS_CURSOR_COLUMN_OFF = 0x0050;
constexpr uint16_t BIOS_CURSOR_ROW_OFF = 0x0051;
constexpr uint16_t BIOS_TICK_COUNT_OFF = 0x006C;
constexpr uint16_t BIOS_CONTRAST_OFF = 0x00E5;
// The contrast byte holds 2 * level + 0x10.
constexpr uint8_t CONTRAST_BYTE_BASE = 0x10;
constexpr uint8_t contrast_byte(uint8_t level) {
    return uint8_t(2 * level + CONTRAST_BYTE_BASE);
}
// Keyboard buffer: head and tail words, then 16 words of keystrokes (linear 0x41A..0x43D).
// Head and tail hold offsets in the BIOS data segment.
constexpr uint32_t BIOS_KBD_HEAD = 0x41A;
constexpr uint32_t BIOS_KBD_TAIL = 0x41C;
constexpr uint32_t BIOS_KBD_BUFFER = 0x41E;
constexpr uint32_t BIOS_KBD_BUFFER_END = 0x43E;

// ROM byte telling the device model: 'A' for the model whose frame interrupt is vector 2.
constexpr uint16_t ROM_MODEL_SEG = 0xC000;
constexpr uint16_t ROM_MODEL_OFF = 0x000C;
constexpr uint8_t ROM_MODEL_A = 'A';

// The display service (int 0x7C): AH = 0x22 sets or steps the contrast.
constexpr uint8_t DISPLAY_SET_CONTRAST = 0x22;

// The 8 x 8 system font: 256 characters of 8 bytes, top row first, bit 7 leftmost.
constexpr uint16_t SYSTEM_FONT_SEG = 0xCE50;

}  // namespace platform
