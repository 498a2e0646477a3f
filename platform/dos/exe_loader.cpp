/*
 * Loads MZ files in two steps: exe_load_error checks sizes, relocations and room without touching
 * memory, then exe_load copies, patches and builds the prefix without repeating those checks. Both
 * read the file through exe_header and relocation, so they see the same layout. A file with no
 * header passes if its in-place copy fits, and loading it then yields no ProcessStart.
 */
#include "platform/dos/exe_loader.h"

#include <cerrno>

#include "platform/memory/device_map.h"
#include "platform/store/store_map.h"

namespace platform {

namespace {
constexpr uint32_t EXE_FIXED_HEADER_BYTES = 0x1C;
constexpr uint32_t EXE_PAGE_BYTES = 512;
constexpr uint16_t PSP_PARAGRAPHS = 0x10;
constexpr uint16_t LOAD_SEG = DOS_PROGRAM_SEG + PSP_PARAGRAPHS;
// The program segment prefix: INT 20h at its start, the segment past the program's
// memory at offset 2, the command tail (length byte, then CR) at offset 0x80.
constexpr uint16_t PSP_INT20 = 0x20CD;
constexpr uint16_t PSP_MEMORY_END_OFF = 0x0002;
constexpr uint16_t PSP_TAIL_OFF = 0x0080;

// Low byte first. There is no bounds check: the caller must know that offset + 1 lies in the file.
uint16_t word_at(std::span<const uint8_t> file, uint32_t offset) {
    return uint16_t(file[offset] | (file[offset + 1] << 8));
}

uint32_t paragraphs_for(uint32_t bytes) {
    // Rounds up, so 17 bytes take 2 paragraphs.
    return (bytes + 15) / 16;
}

struct Relocation {
    uint16_t off, seg;
};

Relocation relocation(std::span<const uint8_t> file, const ExeHeader& h, uint32_t n) {
    const uint32_t at = h.relocation_table + 4 * n;
    return {word_at(file, at), word_at(file, at + 2)};
}

bool in_place_fits(std::span<const uint8_t> file, uint16_t segment) {
    const uint32_t start = linear(segment, 0);
    return start >= STORE_LIMIT && start + file.size() <= CONVENTIONAL_MEMORY_END;
}
}  // namespace

uint32_t ExeHeader::image_bytes() const {
    const uint32_t whole = uint32_t(pages) * EXE_PAGE_BYTES;
    // With 3 pages and 100 bytes in the last, the image is 1536 - 512 + 100 = 1124 bytes. Zero
    // pages must return here, as the subtraction below would wrap.
    if (last_page_bytes == 0 || pages == 0) return whole;
    return whole - EXE_PAGE_BYTES + last_page_bytes;
}

std::optional<ExeHeader> exe_header(std::span<const uint8_t> file) {
    if (file.size() < EXE_FIXED_HEADER_BYTES || file[0] != 'M' || file[1] != 'Z')
        return std::nullopt;
    ExeHeader h;
    uint16_t* fields[] = {&h.last_page_bytes,
                          &h.pages,
                          &h.relocation_count,
                          &h.header_paragraphs,
                          &h.min_extra_paragraphs,
                          &h.max_extra_paragraphs,
                          &h.ss,
                          &h.sp,
                          &h.checksum,
                          &h.ip,
                          &h.cs,
                          &h.relocation_table,
                          &h.overlay};
    uint32_t offset = 2;
    // The array follows file order: 13 words from offset 2 end at 0x1C, exactly the size checked
    // above.
    for (uint16_t* field : fields) {
        *field = word_at(file, offset);
        offset += 2;
    }
    return h;
}

int exe_load_error(std::span<const uint8_t> file, uint16_t in_place_segment) {
    if (in_place_segment != 0 && !in_place_fits(file, in_place_segment)) return ENOMEM;
    const auto h = exe_header(file);
    if (!h) return 0;
    const uint32_t image = h->image_bytes();
    // The second test keeps the module size below from wrapping when the header claims more than
    // the image.
    if (image > file.size() || h->header_bytes() > image) return ENOEXEC;
    // Keeps the whole table inside the header, and so inside the file, before the loop reads it.
    if (h->relocation_table + 4u * h->relocation_count > h->header_bytes()) return ENOEXEC;
    const uint32_t module = image - h->header_bytes();
    for (uint32_t n = 0; n < h->relocation_count; ++n) {
        const Relocation r = relocation(file, *h, n);
        // Both bytes of the patched word must be in the module: with 0x100 bytes, offset 0xFE
        // passes and 0xFF fails.
        if (linear(r.seg, r.off) + 2 > module) return ENOEXEC;
    }
    const uint32_t needed = paragraphs_for(module) + h->min_extra_paragraphs;
    if (LOAD_SEG + needed > DOS_MEMORY_END_SEG) return ENOMEM;
    return 0;
}

std::optional<ProcessStart> exe_load(Memory& memory, std::span<const uint8_t> file,
                                     uint16_t in_place_segment) {
    if (in_place_segment != 0) memory.write_block(linear(in_place_segment, 0), file);
    const auto h = exe_header(file);
    if (!h) return std::nullopt;

    const uint32_t load = linear(LOAD_SEG, 0);
    memory.write_block(load, file.subspan(h->header_bytes(), h->image_bytes() - h->header_bytes()));
    for (uint32_t n = 0; n < h->relocation_count; ++n) {
        const Relocation r = relocation(file, *h, n);
        const uint32_t at = load + linear(r.seg, r.off);
        // Patches the copy in memory, so it has to follow the block write; a word holding 0x0012
        // becomes LOAD_SEG + 0x12.
        memory.write16(at, uint16_t(memory.read16(at) + LOAD_SEG));
    }

    const uint32_t psp = linear(DOS_PROGRAM_SEG, 0);
    // The zeros also serve as the command tail's length byte, leaving an empty tail before the CR
    // written below.
    memory.fill(psp, 16u * PSP_PARAGRAPHS, 0);
    memory.write16(psp, PSP_INT20);
    // Asking for more than there is gets all memory up to the end, as DOS does.
    memory.write16(psp + PSP_MEMORY_END_OFF, DOS_MEMORY_END_SEG);
    memory.write8(psp + PSP_TAIL_OFF + 1, '\r');

    ProcessStart start;
    start.psp_segment = DOS_PROGRAM_SEG;
    start.load_segment = LOAD_SEG;
    Registers& r = start.entry;
    // The sum wraps at 16 bits, so a header CS of 0xFFF0 lands on the prefix segment itself.
    r.cs = uint16_t(LOAD_SEG + h->cs);
    r.ip = h->ip;
    r.ss = uint16_t(LOAD_SEG + h->ss);
    r.sp = h->sp;
    r.ds = r.es = DOS_PROGRAM_SEG;
    return start;
}

}  // namespace platform
