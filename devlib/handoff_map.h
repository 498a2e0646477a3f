#pragma once
// The memory the launcher leaves for the interpreter. The LaunchBlock lies in screen
// page 1; its fields are spread out (the marker at an odd offset, the chunk words 16
// bytes apart) and every other byte of the page is zero. Addresses are handed over as
// slot pointers: segment word first, then offset word; 0, 0 marks a missing entry.
//
// The work file "  DIZURO" sorts first in the file area; when that area begins at
// 0x1C20A the work file's data serve both programs as fixed memory: the interpreter's
// three plane save buffers (screen_map.h), the font area and the console buffer.

#include <cstdint>

#include "devlib/screen_map.h"
#include "platform/memory/far_ptr.h"
#include "platform/store/store_map.h"

namespace devlib {

// LaunchBlock, at the start of screen page 1 (0x1A60:0000).
constexpr uint16_t LAUNCH_BLOCK_SEG = SCREEN_SEG + PAGE_PARAGRAPHS;
constexpr uint16_t LAUNCH_MARKER_OFF = 0x01;
constexpr uint16_t LAUNCH_MARKER = 0x2D69;
constexpr uint16_t LAUNCH_CHUNK_SEGMENT_OFF = 0x10;
constexpr uint16_t LAUNCH_CHUNK_OFFSET_OFF = 0x20;
constexpr uint16_t LAUNCH_CHUNK_LENGTH_OFF = 0x30;
// One table of 23 slot pointers: 20 pictures, then 3 save slots, without a gap.
constexpr uint16_t LAUNCH_PICTURE_SLOTS_OFF = 0x32;
constexpr uint16_t LAUNCH_SAVE_SLOTS_OFF = 0x82;
constexpr int PICTURE_SLOT_COUNT = 20;
constexpr int SAVE_SLOT_COUNT = 3;
constexpr uint16_t SLOT_POINTER_BYTES = 4;
static_assert(LAUNCH_SAVE_SLOTS_OFF ==
              LAUNCH_PICTURE_SLOTS_OFF + PICTURE_SLOT_COUNT * SLOT_POINTER_BYTES);

// The work file's entry: size word, area byte, then the name.
constexpr char WORK_FILE_NAME[] = "  DIZURO";
constexpr uint16_t WORK_FILE_SIZE = 5400;
constexpr uint32_t WORK_FILE_ENTRY = platform::FILE_AREA_START;  // 0x1C20A
constexpr uint32_t WORK_FILE_NAME_LINEAR = WORK_FILE_ENTRY + 3;
// The placement check reads the name letters that fall on 0x1C21:0000 and 0x1C21:0001.
constexpr uint16_t WORK_FILE_CHECK_SEG = 0x1C21;
constexpr uint32_t WORK_FILE_CHECK_LINEAR = platform::linear(WORK_FILE_CHECK_SEG, 0);
constexpr char WORK_FILE_CHECK_LETTERS[2] = {
    WORK_FILE_NAME[WORK_FILE_CHECK_LINEAR - WORK_FILE_NAME_LINEAR],
    WORK_FILE_NAME[WORK_FILE_CHECK_LINEAR + 1 - WORK_FILE_NAME_LINEAR]};
static_assert(WORK_FILE_CHECK_LETTERS[0] == 'I' && WORK_FILE_CHECK_LETTERS[1] == 'Z');

// Font area: 52 glyphs of 20 bytes for the characters 39..90, written by the launcher.
constexpr uint32_t FONT_AREA_BYTES = 52 * 20;
// Interpreter: console buffer, 1000 characters and the "$" terminator.
constexpr uint16_t CONSOLE_BUFFER_SEG = 0x1D25;
constexpr uint16_t CONSOLE_BUFFER_CHARS = 1000;
// The end of the last fixed buffer; the work file's data must reach at least this far.
constexpr uint32_t WORK_FILE_BUFFERS_END =
    platform::linear(CONSOLE_BUFFER_SEG, 0) + CONSOLE_BUFFER_CHARS + 1;

}  // namespace devlib
