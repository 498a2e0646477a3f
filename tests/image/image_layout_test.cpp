// VALDRUNE.EXE byte for byte: the DOS header, the stub header, the code image's two
// segment-load sites, the stub code, the data segment and the trailer.
#include <algorithm>

#include "image_fixture.h"
#include "interpreter/image/rxe_checksum.h"
#include "platform/dos/exe_loader.h"

namespace image_test {
namespace {

using interpreter::make_interpreter_image;

struct Word {
    uint32_t offset;
    uint16_t value;
};

constexpr Word DOS_HEADER[] = {
    {0x00, 0x5A4D}, {0x02, 0x0042}, {0x04, 0x0087}, {0x06, 0x0001}, {0x08, 0x0F96}, {0x0A, 0x0013},
    {0x0C, 0xFFFF}, {0x0E, 0x10A9}, {0x10, 0x0080}, {0x12, 0x0000}, {0x14, 0x0036}, {0x16, 0x0000},
    {0x18, 0x001E}, {0x1A, 0x0000}, {0x1C, 0x0000}, {0x1E, 0x0016}, {0x20, 0x0000},
};

// Offsets within the stub, which begins at file offset 0xF960.
constexpr Word STUB_HEADER[] = {
    {0x00, 0x4958}, {0x02, 0x0050}, {0x04, 0x0002}, {0x06, 0x4063}, {0x08, 0x4060}, {0x0A, 0x0090},
    {0x0C, 0x4063}, {0x0E, 0x0016}, {0x10, 0x0F93}, {0x12, 0xD928}, {0x14, 0x0026}, {0x16, 0x0026},
};

bool all_zero(const std::vector<uint8_t>& f, uint32_t from, uint32_t to) {
    return std::all_of(f.begin() + from, f.begin() + to, [](uint8_t b) { return b == 0; });
}

TEST(ImageLayout, HeadersHoldTheirTables) {
    const std::vector<uint8_t> f = make_interpreter_image();
    ASSERT_EQ(f.size(), 68682u);
    for (const Word& w : DOS_HEADER) EXPECT_EQ(word_at(f, w.offset), w.value) << w.offset;
    EXPECT_TRUE(all_zero(f, 0x22, 0x30));
    for (const Word& w : STUB_HEADER) EXPECT_EQ(word_at(f, 0xF960 + w.offset), w.value) << w.offset;
    EXPECT_TRUE(all_zero(f, 0xF960 + 0x18, 0xF960 + 0x36)) << "segment table entries 1..15";
}

TEST(ImageLayout, DosImageEndsAtTheTrailerWhichRepeatsTheBaseSegment) {
    const std::vector<uint8_t> f = make_interpreter_image();
    const auto header = platform::exe_header(f);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->image_bytes(), 0x10C42u);
    EXPECT_EQ(header->header_bytes(), 0xF960u);
    EXPECT_EQ(std::string(f.begin() + 0x10C42, f.begin() + 0x10C46), "dRXE");
    EXPECT_EQ(word_at(f, 0x10C46), word_at(f, 0xF960 + 0x08));
    EXPECT_EQ(word_at(f, 0x10C48), 0);
    EXPECT_EQ(0x10C42u + 8, f.size());
}

TEST(ImageLayout, CodeImageHoldsBothSegmentLoadSitesAndTheStubFitsItsPart) {
    const std::vector<uint8_t> f = make_interpreter_image();
    for (uint32_t site : {0x0016u, 0x0040u}) {
        const std::vector<uint8_t> at(f.begin() + 0x30 + site, f.begin() + 0x30 + site + 5);
        EXPECT_EQ(at, (std::vector<uint8_t>{0xCD, 0x90, 0x00, 0x8E, 0xD8})) << site;
    }
    // No other INT 0x90 anywhere in the code image.
    int sites = 0;
    for (uint32_t i = 0x30; i + 1 < 0xF960; ++i) sites += f[i] == 0xCD && f[i + 1] == 0x90;
    EXPECT_EQ(sites, 2);
    // The stub code starts at its entry and leaves the end of part 1 free.
    EXPECT_NE(f[0xF960 + 0x36], 0);
    EXPECT_TRUE(all_zero(f, 0xF960 + 0x115, 0xFBC0));
    EXPECT_TRUE(all_zero(f, 0xFBC0, 0x10C42)) << "data segment";
}

TEST(ImageLayout, RecognisedOnlyWithEveryHeaderWordInPlace) {
    const std::vector<uint8_t> f = make_interpreter_image();
    EXPECT_TRUE(interpreter::is_interpreter_image(f));
    // A signature byte, a DOS header field, a stub header field, the trailer word.
    for (uint32_t offset : {0x0001u, 0x0008u, 0x001Eu, 0xF961u, 0xF96Eu, 0xF976u, 0x10C47u}) {
        std::vector<uint8_t> damaged = f;
        damaged[offset] ^= 0x01;
        EXPECT_FALSE(interpreter::is_interpreter_image(damaged)) << std::hex << offset;
    }
    EXPECT_FALSE(interpreter::is_interpreter_image(std::span(f).first(f.size() - 1)));
}

// Kept at 0x4060, the shipped code image sums to 0xD334; turning both sites back into
// MOV AX, 0x0F93 gives the plain form, whose sum the stub header keeps.
TEST(ImageLayout, CodeImageSumsToTheStoredChecksumInItsPlainForm) {
    platform::Memory mem;
    mem.write_block(0x40600, make_interpreter_image());
    EXPECT_EQ(interpreter::rxe_checksum(mem, 0x4063, 0x0F93), 0xD334);
    for (uint32_t site : {0x40630u + 0x16, 0x40630u + 0x40}) {
        mem.write8(site, 0xB8);
        mem.write8(site + 1, 0x93);
        mem.write8(site + 2, 0x0F);
    }
    EXPECT_EQ(interpreter::rxe_checksum(mem, 0x4063, 0x0F93), 0xD928);
}

}  // namespace
}  // namespace image_test
