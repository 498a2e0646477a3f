#pragma once
// The interpreter's file VALDRUNE.EXE in its run-in-place layout: a DOS executable
// header, the code image that runs in place at 0x4063:0000, the loader stub with its
// "XIP" signature, the data segment's initial contents, and, after the DOS image, the
// 8-byte trailer "dRXE", base segment 0x4060, 0. These bytes tell the machine's loader
// that a file is the interpreter.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace interpreter {

constexpr uint32_t RXE_FILE_BYTES = 68682;
constexpr uint32_t RXE_CODE_OFFSET = 0x30;
constexpr uint32_t RXE_STUB_OFFSET = 0xF960;
constexpr uint32_t RXE_DATA_OFFSET = 0xFBC0;
constexpr uint32_t RXE_TRAILER_OFFSET = 0x10C42;
constexpr uint16_t RXE_BASE_SEGMENT = 0x4060;

constexpr std::array<uint8_t, 2> RXE_DOS_SIGNATURE = {'M', 'Z'};
constexpr std::array<uint8_t, 4> RXE_STUB_SIGNATURE = {'X', 'I', 'P', 0};
constexpr std::array<uint8_t, 4> RXE_TRAILER_SIGNATURE = {'d', 'R', 'X', 'E'};

// Whether a file carries the three signatures at their places.
bool is_interpreter_image(std::span<const uint8_t> file);

// A file of the layout with its DOS header, stub header and trailer filled in (the
// code and data bytes are zero: the program itself runs natively on the machine).
std::vector<uint8_t> make_interpreter_image();

}  // namespace interpreter
