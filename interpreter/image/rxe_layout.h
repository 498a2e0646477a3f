#pragma once
// The layout of VALDRUNE.EXE, the interpreter's file, which runs in place:
//
//   file offset  bytes   what
//   0x00000      0x30    DOS executable header (one relocation)
//   0x00030      0xF930  code image: runs at 0x4063:0000 where the device keeps the file
//   0x0F960      0x260   load module part 1: the loader stub (0x36-byte header, code)
//   0x0FBC0      0x1082  load module part 2: the data segment's initial contents
//   0x10C42      8       trailer after the DOS image: "dRXE", 0x4060, 0
//
// DOS loads only the load module (the header's 0xF96 paragraphs hold the code image, so
// DOS skips it). The stub hooks interrupts 0x90 (segment load) and 0x91 (segment push)
// and jumps to 0x4063:0016; the code gets every segment value through those services
// from the stub's segment table, whose entry 0 the one relocation turns into the data
// segment. All words are little-endian.

#include <array>
#include <cstdint>

#include "platform/memory/device_map.h"

namespace interpreter {

constexpr uint32_t RXE_FILE_BYTES = 68682;
constexpr uint32_t RXE_CODE_OFFSET = 0x30;
constexpr uint32_t RXE_CODE_BYTES = 0xF930;
constexpr uint32_t RXE_STUB_OFFSET = 0xF960;
constexpr uint32_t RXE_STUB_BYTES = 0x260;
constexpr uint32_t RXE_DATA_OFFSET = 0xFBC0;
constexpr uint32_t RXE_DATA_BYTES = 0x1082;
constexpr uint32_t RXE_TRAILER_OFFSET = 0x10C42;  // the end of the DOS image
constexpr uint32_t RXE_TRAILER_BYTES = 8;

static_assert(RXE_CODE_OFFSET + RXE_CODE_BYTES == RXE_STUB_OFFSET);
static_assert(RXE_STUB_OFFSET + RXE_STUB_BYTES == RXE_DATA_OFFSET);
static_assert(RXE_DATA_OFFSET + RXE_DATA_BYTES == RXE_TRAILER_OFFSET);
static_assert(RXE_TRAILER_OFFSET + RXE_TRAILER_BYTES == RXE_FILE_BYTES);

// Where the file's first byte lies: where the device keeps the interpreter's file.
constexpr uint16_t RXE_BASE_SEGMENT = platform::INTERPRETER_FILE_SEG;
constexpr uint16_t RXE_CODE_SEGMENT = 0x4063;  // where the code image runs
constexpr uint16_t RXE_CODE_PARAGRAPHS = 0x0F93;
constexpr uint16_t RXE_DATA_PARAGRAPH = 0x0026;  // the data segment within the load module
static_assert(RXE_BASE_SEGMENT + RXE_CODE_OFFSET / 16 == RXE_CODE_SEGMENT);
static_assert(16u * RXE_CODE_PARAGRAPHS == RXE_CODE_BYTES);
static_assert(16u * RXE_DATA_PARAGRAPH == RXE_STUB_BYTES);
constexpr uint16_t RXE_STORED_CHECKSUM = 0xD928;
constexpr uint8_t RXE_SEGMENT_LOAD_INT = 0x90;  // the segment-push service is the next one

constexpr std::array<uint8_t, 2> RXE_DOS_SIGNATURE = {'M', 'Z'};
constexpr std::array<uint8_t, 4> RXE_STUB_SIGNATURE = {'X', 'I', 'P', 0};
constexpr std::array<uint8_t, 4> RXE_TRAILER_SIGNATURE = {'d', 'R', 'X', 'E'};

// The stub header: offsets within the load module (= the stub's segment).
constexpr uint16_t STUB_CODE_SEGMENT_OFF = 0x06;  // start of the checksum range
constexpr uint16_t STUB_BASE_SEGMENT_OFF = 0x08;
constexpr uint16_t STUB_SERVICE_INT_OFF = 0x0A;    // a byte in a word field
constexpr uint16_t STUB_ENTRY_SEGMENT_OFF = 0x0C;  // the far jump's segment, then
constexpr uint16_t STUB_ENTRY_OFFSET_OFF = 0x0E;   // its offset
constexpr uint16_t STUB_CODE_PARAGRAPHS_OFF = 0x10;
constexpr uint16_t STUB_CHECKSUM_OFF = 0x12;
constexpr uint16_t STUB_DATA_PARAGRAPH_OFF = 0x14;
constexpr uint16_t STUB_SEGMENT_TABLE_OFF = 0x16;  // 16 words; indexes run to 31
constexpr uint16_t STUB_SEGMENT_TABLE_WORDS = 16;
constexpr uint16_t STUB_ENTRY_OFF = 0x36;  // DOS enters the stub here
// The stub's own memory: the two vectors it replaced, and the last code byte the
// segment-load service read.
constexpr uint16_t STUB_OLD_LOAD_VECTOR_OFF = 0x010C;
constexpr uint16_t STUB_OLD_PUSH_VECTOR_OFF = 0x0110;
constexpr uint16_t STUB_CODE_BYTE_OFF = 0x0114;

// Code offsets of the two segment-load sites (CD 90 00: AX := data segment, then
// MOV DS, AX): the run-time start-up, where the stub jumps, and the grey-mode frame
// handler's entry.
constexpr uint16_t RXE_START_UP_SITE = 0x0016;
constexpr uint16_t RXE_FRAME_HANDLER_SITE = 0x0040;

// The code byte after INT 0x90 / INT 0x91: bits 0-4 index the segment table, bits 5-7
// choose the destination register of a segment load.
constexpr uint8_t SEGMENT_INDEX_MASK = 0x1F;
constexpr int SEGMENT_DESTINATION_SHIFT = 5;

}  // namespace interpreter
