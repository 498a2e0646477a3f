/*
 * Checks the launcher's segment:offset arithmetic and its block move, copy and clear routines on
 * emulated memory. Addresses are worked out as segment * 16 + offset, and results are read back
 * through linear addresses, so an error in either form shows. The move cases compare a whole
 * region with a copy made through a separate buffer. The smaller tests look at the bytes on both
 * sides of a block to pin down where it starts and ends.
 */
#include "launcher/far_memory.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace launcher {
namespace {

// Advancing by 0x1F adds 1 to the segment and 0xF to the offset, giving 0x1C21:0x1E. That is still
// linear 0x1C22E, though linear_to_far would write it with an offset below 16.
TEST(FarAddress, AdvanceRaisesSegmentAndOffsetWithoutRenormalising) {
    EXPECT_EQ(far_advance(FarPtr{0x1C20, 0xF}, 0x1F), (FarPtr{0x1C21, 0x1E}));
    EXPECT_EQ(far_to_linear(0x1E, 0x1C21), 0x1C22Eu);
    EXPECT_EQ(linear_to_far(0x1C22E), (FarPtr{0x1C22, 0xE}));
    // The 32-bit linear value is not wrapped at 20 bits.
    EXPECT_EQ(far_to_linear(0xFFFF, 0xFFFF), 0x10FFEFu);
}

// The i * 7 part repeats every 256 bytes; adding i / 251 breaks the repeat, so bytes 0 and 256
// hold 0 and 1. A block misplaced by 256 bytes is therefore noticed.
std::vector<uint8_t> pattern(size_t n) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = uint8_t(i * 7 + i / 251);
    return v;
}

struct MoveCase {
    const char* what;
    uint32_t source;
    uint32_t dest;
    uint32_t count;
};

class FarMoveTest : public ::testing::TestWithParam<MoveCase> {};

TEST_P(FarMoveTest, MovesTheBlockAsIfThroughABuffer) {
    const MoveCase c = GetParam();
    Memory mem;
    const std::vector<uint8_t> before = pattern(0x30000);
    mem.write_block(0x20000, before);
    std::vector<uint8_t> expected = before;
    // The source is copied out before the expected bytes are changed, so overlap cannot affect the
    // expected result.
    std::vector<uint8_t> block(before.begin() + (c.source - 0x20000),
                               before.begin() + (c.source - 0x20000) + c.count);
    std::copy(block.begin(), block.end(), expected.begin() + (c.dest - 0x20000));

    const FarPtr s = linear_to_far(c.source);
    const FarPtr d = linear_to_far(c.dest);
    far_move(mem, s.seg, s.off, d.seg, d.off, c.count);
    std::vector<uint8_t> after(before.size());
    mem.read_block(0x20000, after);
    EXPECT_EQ(after, expected) << c.what;
}

// The distances of one byte make a copy in the wrong direction overwrite source bytes before they
// are read. 0x2A000 bytes are more than one segment can reach, so the addresses must advance on
// the way. 0xFFF1 is 65521, one more than the 65520 bytes far_zero clears at most.
INSTANTIATE_TEST_SUITE_P(
    Overlaps, FarMoveTest,
    ::testing::Values(MoveCase{"up by one, all but one byte overlap", 0x21001, 0x21002, 0x801},
                      MoveCase{"down by one, all but one byte overlap", 0x21002, 0x21001, 0x801},
                      MoveCase{"up over several chunks", 0x20003, 0x20418, 0x2A000},
                      MoveCase{"down over several chunks", 0x20418, 0x20003, 0x2A000},
                      MoveCase{"one byte", 0x20005, 0x20009, 1},
                      MoveCase{"nothing", 0x20005, 0x20009, 0},
                      MoveCase{"odd count up", 0x20011, 0x20012, 0xFFF1}));

// Both directions are given the start of the blocks and must leave the same five bytes: two words
// and one byte.
TEST(FarCopyChunk, CopiesWordsThenTheOddByte) {
    Memory mem;
    mem.write_block(0x30000, pattern(5));
    far_copy_chunk(mem, 0x3000, 0, 0x3100, 0, 5, false);
    far_copy_chunk(mem, 0x3000, 0, 0x3200, 0, 5, true);
    for (uint32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(mem.read8(0x31000 + i), mem.read8(0x30000 + i));
        EXPECT_EQ(mem.read8(0x32000 + i), mem.read8(0x30000 + i));
    }
    EXPECT_EQ(mem.read8(0x31005), 0);
    EXPECT_EQ(mem.read8(0x32005), 0);
}

TEST(FarZero, ClearsFromTheAddressOrEndingJustBeforeItAtMostOneChunk) {
    Memory mem;
    mem.fill(0x30000, 0x20000, 0xAA);
    far_zero(mem, 0x3000, 3, 5, false);  // 0x30003..0x30007
    EXPECT_EQ(mem.read8(0x30002), 0xAA);
    EXPECT_EQ(mem.read8(0x30003), 0);
    EXPECT_EQ(mem.read8(0x30007), 0);
    EXPECT_EQ(mem.read8(0x30008), 0xAA);

    // With the last argument true the address is the end of the block and is itself not cleared,
    // unlike far_copy_chunk, which still takes the start.
    far_zero(mem, 0x3100, 0, 3, true);  // 0x30FFD..0x30FFF
    EXPECT_EQ(mem.read8(0x30FFC), 0xAA);
    EXPECT_EQ(mem.read8(0x30FFD), 0);
    EXPECT_EQ(mem.read8(0x30FFF), 0);
    EXPECT_EQ(mem.read8(0x31000), 0xAA);

    far_zero(mem, 0x3200, 0, 0xFFFF, false);  // limited to 65520
    EXPECT_EQ(mem.read8(0x32000 + 65519), 0);
    EXPECT_EQ(mem.read8(0x32000 + 65520), 0xAA);
}

}  // namespace
}  // namespace launcher
