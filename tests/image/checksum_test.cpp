// The code image's checksum: words summed with wrap-around, in pieces of 0x800 paragraphs.
#include <gtest/gtest.h>

#include <vector>

#include "interpreter/image/rxe_checksum.h"

namespace {

struct ChecksumCase {
    const char* what;
    uint16_t segment;
    uint16_t paragraphs;
    // Some words lie just outside the summed range, so a sum that starts too early or runs too far
    // gives a different result.
    std::vector<std::pair<uint32_t, uint16_t>> words;  // linear address, value
    uint16_t sum;
};

TEST(RxeChecksum, SumsTheWordsOfTheRange) {
    // In the two-piece case 0x800 paragraphs are 0x8000 bytes, so the first piece ends at 0x28000
    // and the range at 0x28010. The sum is 0x0100 + 0x0020 + 0x0003 = 0x0123, and the 0x4000 at
    // 0x28010 stays out.
    const ChecksumCase cases[] = {
        {"nothing to sum", 0x2000, 0, {{0x20000, 7}}, 0},
        {"one paragraph", 0x2000, 1, {{0x20000, 1}, {0x20002, 2}, {0x2000E, 3}, {0x20010, 99}}, 6},
        {"little-endian words", 0x2000, 1, {{0x20004, 0x1234}, {0x20006, 0x00FF}}, 0x1333},
        {"wraps around", 0x2000, 1, {{0x20000, 0xFFFF}, {0x20002, 0x0003}}, 0x0002},
        {"a word either side of the first piece's end",
         0x2000,
         0x0801,
         {{0x27FFE, 0x0100}, {0x28000, 0x0020}, {0x2800E, 0x0003}, {0x28010, 0x4000}},
         0x0123},
        {"a range that starts mid-segment", 0x2001, 1, {{0x20000, 5}, {0x20010, 9}}, 9},
    };
    for (const ChecksumCase& c : cases) {
        // A new memory for each case keeps one case's words out of the next sum.
        platform::Memory mem;
        for (const auto& [address, value] : c.words) mem.write16(address, value);
        EXPECT_EQ(interpreter::rxe_checksum(mem, c.segment, c.paragraphs), c.sum) << c.what;
    }
}

}  // namespace
