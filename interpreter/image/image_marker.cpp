#include "interpreter/image/image_marker.h"

#include <algorithm>

namespace interpreter {

namespace {
bool holds(std::span<const uint8_t> file, uint32_t offset, std::span<const uint8_t> bytes) {
    return file.size() >= offset + bytes.size() &&
           std::equal(bytes.begin(), bytes.end(), file.begin() + offset);
}

void put16(std::vector<uint8_t>& f, uint32_t offset, uint16_t v) {
    f[offset] = uint8_t(v);
    f[offset + 1] = uint8_t(v >> 8);
}

// DOS executable header words (file offsets 0x02..0x22).
struct HeaderWord {
    uint32_t offset;
    uint16_t value;
};
constexpr HeaderWord DOS_HEADER[] = {
    {0x02, 0x0042},  // bytes in the last 512-byte page
    {0x04, 0x0087},  // pages: the DOS image ends at the trailer
    {0x06, 0x0001},  // one relocation
    {0x08, 0x0F96},  // header paragraphs: the code image lies inside the header
    {0x0A, 0x0013},  // minimum extra paragraphs
    {0x0C, 0xFFFF},  // maximum extra paragraphs
    {0x0E, 0x10A9},  // initial SS
    {0x10, 0x0080},  // initial SP
    {0x14, 0x0036},  // initial IP: the stub's entry
    {0x18, 0x001E},  // relocation table offset
    {0x1E, 0x0016},  // relocation 0: the stub's segment table, first word
};
constexpr HeaderWord STUB_HEADER[] = {
    {0x04, 0x0002}, {0x06, 0x4063}, {0x08, RXE_BASE_SEGMENT}, {0x0A, 0x0090}, {0x0C, 0x4063},
    {0x0E, 0x0016}, {0x10, 0x0F93}, {0x12, 0xD928},           {0x14, 0x0026}, {0x16, 0x0026},
};
}  // namespace

bool is_interpreter_image(std::span<const uint8_t> file) {
    return holds(file, 0, RXE_DOS_SIGNATURE) && holds(file, RXE_STUB_OFFSET, RXE_STUB_SIGNATURE) &&
           holds(file, RXE_TRAILER_OFFSET, RXE_TRAILER_SIGNATURE);
}

std::vector<uint8_t> make_interpreter_image() {
    std::vector<uint8_t> f(RXE_FILE_BYTES, 0);
    std::copy(RXE_DOS_SIGNATURE.begin(), RXE_DOS_SIGNATURE.end(), f.begin());
    for (const HeaderWord& w : DOS_HEADER) put16(f, w.offset, w.value);
    std::copy(RXE_STUB_SIGNATURE.begin(), RXE_STUB_SIGNATURE.end(), f.begin() + RXE_STUB_OFFSET);
    for (const HeaderWord& w : STUB_HEADER) put16(f, RXE_STUB_OFFSET + w.offset, w.value);
    std::copy(RXE_TRAILER_SIGNATURE.begin(), RXE_TRAILER_SIGNATURE.end(),
              f.begin() + RXE_TRAILER_OFFSET);
    put16(f, RXE_TRAILER_OFFSET + 4, RXE_BASE_SEGMENT);
    return f;
}

}  // namespace interpreter
