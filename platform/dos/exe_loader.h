#pragma once
// DOS's loader for executable files with the "MZ" header: the load module (the image
// after the header) is copied to the load segment, right after the program segment
// prefix; every relocation adds the load segment to the word it names; the program
// starts at the header's CS:IP with the header's SS:SP, both relative to the load
// segment, and DS = ES = the program segment prefix. A file whose format runs in place
// is first kept whole at its segment (above the file store), so its code can run there.
//
// Files without the header are programs the machine starts natively with no load
// module; only their in-place copy, if their format asks for one, is made.

#include <cstdint>
#include <optional>
#include <span>

#include "platform/cpu/registers.h"
#include "platform/memory/memory.h"

namespace platform {

// The words of the header, in file order.
struct ExeHeader {
    uint16_t last_page_bytes = 0;  // bytes in the last 512-byte page; 0: a full page
    uint16_t pages = 0;
    uint16_t relocation_count = 0;
    uint16_t header_paragraphs = 0;
    uint16_t min_extra_paragraphs = 0;
    uint16_t max_extra_paragraphs = 0;
    uint16_t ss = 0, sp = 0;
    uint16_t checksum = 0;
    uint16_t ip = 0, cs = 0;
    uint16_t relocation_table = 0;
    uint16_t overlay = 0;

    // The DOS image: header and load module; whatever follows in the file is not loaded.
    uint32_t image_bytes() const;
    uint32_t header_bytes() const { return 16u * header_paragraphs; }
};

// The header of a file that begins with "MZ" and holds at least the fixed part.
std::optional<ExeHeader> exe_header(std::span<const uint8_t> file);

// What DOS hands the program it has loaded.
struct ProcessStart {
    uint16_t psp_segment = 0;
    uint16_t load_segment = 0;
    Registers entry;  // CS:IP, SS:SP, DS = ES = the program segment prefix
};

// 0 when the loader can start the file; ENOEXEC for a header that contradicts the file
// (an image longer than the file, a relocation outside the load module), ENOMEM when the
// load module or the in-place copy does not fit where it has to go.
int exe_load_error(std::span<const uint8_t> file, uint16_t in_place_segment);

// Loads a file exe_load_error accepted; none when it has no header.
std::optional<ProcessStart> exe_load(Memory& memory, std::span<const uint8_t> file,
                                     uint16_t in_place_segment);

}  // namespace platform
