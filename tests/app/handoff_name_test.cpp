#include <gtest/gtest.h>

#include "app/run/handoff_name.h"
#include "devlib/handoff_map.h"

namespace app {
namespace {

constexpr uint32_t ENTRY = 0x1C300;  // a file-area entry; its data start 21 bytes in

void hand_off(platform::Memory& m, uint16_t marker) {
    const uint32_t block = platform::linear(devlib::LAUNCH_BLOCK_SEG, 0);
    m.write16(block + devlib::LAUNCH_MARKER_OFF, marker);
    m.write16(block + devlib::LAUNCH_CHUNK_SEGMENT_OFF, uint16_t((ENTRY + 21) >> 4));
    m.write16(block + devlib::LAUNCH_CHUNK_OFFSET_OFF, uint16_t((ENTRY + 21) & 15));
}

TEST(HandedOffScript, NameComesFromTheChunksEntry) {
    platform::Memory m;
    const char name[] = "MYLCGAME";
    for (int i = 0; i < 8; ++i) m.write8(ENTRY + 3 + uint32_t(i), uint8_t(name[i]));
    hand_off(m, devlib::LAUNCH_MARKER);
    EXPECT_EQ(handed_off_script(m), "MYLCGAME");

    m.write8(ENTRY + 3 + 4, 0);  // a shorter name ends at its zero
    EXPECT_EQ(handed_off_script(m), "MYLC");

    m.write8(ENTRY + 3 + 1, 0x07);  // not printable: no title
    EXPECT_EQ(handed_off_script(m), std::nullopt);

    hand_off(m, 0);  // no hand-off record (page 1 drawn over)
    EXPECT_EQ(handed_off_script(m), std::nullopt);
}

}  // namespace
}  // namespace app
