#include "interpreter/image/image_marker.h"

#include <algorithm>

#include "interpreter/image/rxe_code_image.h"
#include "interpreter/image/rxe_stub_code.h"

namespace interpreter {

namespace {
struct HeaderWord {
    uint32_t offset;
    uint16_t value;
};

// The DOS executable header after its "MZ".
constexpr HeaderWord DOS_HEADER[] = {
    {0x02, 0x0042},                  // bytes in the last 512-byte page
    {0x04, 0x0087},                  // pages: the DOS image ends at the trailer
    {0x06, 0x0001},                  // relocation count
    {0x08, 0x0F96},                  // header paragraphs: the code image lies inside the header
    {0x0A, 0x0013},                  // minimum extra paragraphs
    {0x0C, 0xFFFF},                  // maximum extra paragraphs
    {0x0E, 0x10A9},                  // initial SS, relative to the load module
    {0x10, 0x0080},                  // initial SP
    {0x12, 0x0000},                  // checksum
    {0x14, 0x0036},                  // initial IP: the stub's entry
    {0x16, 0x0000},                  // initial CS, relative
    {0x18, 0x001E},                  // relocation table offset
    {0x1A, 0x0000},                  // overlay number
    {0x1C, 0x0000},                  // -
    {0x1E, STUB_SEGMENT_TABLE_OFF},  // relocation 0: offset, the segment table's first word
    {0x20, 0x0000},                  //   and segment within the load module
};

// The stub header after its "XIP\0", offsets within the load module.
constexpr HeaderWord STUB_HEADER[] = {
    {0x04, 0x0002},                                // not read by the stub
    {STUB_CODE_SEGMENT_OFF, RXE_CODE_SEGMENT},     // start of the checksum range
    {STUB_BASE_SEGMENT_OFF, RXE_BASE_SEGMENT},     // where the file must lie; not read
    {STUB_SERVICE_INT_OFF, RXE_SEGMENT_LOAD_INT},  // first service interrupt (0x91 next)
    {STUB_ENTRY_SEGMENT_OFF, RXE_CODE_SEGMENT},    // code entry segment
    {STUB_ENTRY_OFFSET_OFF, RXE_START_UP_SITE},    // code entry offset
    {STUB_CODE_PARAGRAPHS_OFF, RXE_CODE_PARAGRAPHS},
    {STUB_CHECKSUM_OFF, RXE_STORED_CHECKSUM},
    {STUB_DATA_PARAGRAPH_OFF, RXE_DATA_PARAGRAPH},  // not read by the stub
    {STUB_SEGMENT_TABLE_OFF, RXE_DATA_PARAGRAPH},   // entry 0; entries 1..15 are 0
};

static_assert(STUB_ENTRY_OFF + RXE_STUB_CODE.size() <= RXE_STUB_BYTES);

// The trailer after "dRXE".
constexpr HeaderWord TRAILER[] = {{0x04, RXE_BASE_SEGMENT}, {0x06, 0x0000}};

uint16_t word_at(std::span<const uint8_t> f, uint32_t offset) {
    return uint16_t(f[offset] | (f[offset + 1] << 8));
}

void put_word(std::vector<uint8_t>& f, uint32_t offset, uint16_t v) {
    f[offset] = uint8_t(v);
    f[offset + 1] = uint8_t(v >> 8);
}

template <typename Bytes>
void put_bytes(std::vector<uint8_t>& f, uint32_t offset, const Bytes& bytes) {
    std::copy(bytes.begin(), bytes.end(), f.begin() + offset);
}

template <typename Bytes>
bool holds(std::span<const uint8_t> f, uint32_t offset, const Bytes& bytes) {
    return std::equal(bytes.begin(), bytes.end(), f.begin() + offset);
}

bool holds_words(std::span<const uint8_t> f, uint32_t base, std::span<const HeaderWord> words) {
    return std::all_of(words.begin(), words.end(),
                       [&](const HeaderWord& w) { return word_at(f, base + w.offset) == w.value; });
}
}  // namespace

bool is_interpreter_image(std::span<const uint8_t> file) {
    return file.size() >= RXE_TRAILER_OFFSET + RXE_TRAILER_BYTES &&
           holds(file, 0, RXE_DOS_SIGNATURE) && holds_words(file, 0, DOS_HEADER) &&
           holds(file, RXE_STUB_OFFSET, RXE_STUB_SIGNATURE) &&
           holds_words(file, RXE_STUB_OFFSET, STUB_HEADER) &&
           holds(file, RXE_TRAILER_OFFSET, RXE_TRAILER_SIGNATURE) &&
           holds_words(file, RXE_TRAILER_OFFSET, TRAILER);
}

std::vector<uint8_t> make_interpreter_image() {
    std::vector<uint8_t> f(RXE_FILE_BYTES, 0);
    put_bytes(f, 0, RXE_DOS_SIGNATURE);
    for (const HeaderWord& w : DOS_HEADER) put_word(f, w.offset, w.value);
    put_bytes(f, RXE_CODE_OFFSET, rxe_code_image());
    put_bytes(f, RXE_STUB_OFFSET, RXE_STUB_SIGNATURE);
    for (const HeaderWord& w : STUB_HEADER) put_word(f, RXE_STUB_OFFSET + w.offset, w.value);
    put_bytes(f, RXE_STUB_OFFSET + STUB_ENTRY_OFF, RXE_STUB_CODE);
    // The data segment's initial contents are zero: the program's data lives natively.
    put_bytes(f, RXE_TRAILER_OFFSET, RXE_TRAILER_SIGNATURE);
    for (const HeaderWord& w : TRAILER) put_word(f, RXE_TRAILER_OFFSET + w.offset, w.value);
    return f;
}

}  // namespace interpreter
