// Vectors muted while a script runs, the LaunchBlock the interpreter reads, and the
// choice of its buffers.
#include <algorithm>
#include <functional>

#include "host_fixture.h"
#include "interpreter/host/launch_block.h"
#include "interpreter/host/vectors.h"
#include "interpreter/host/work_file.h"
#include "platform/store/store_image.h"

namespace interpreter {
namespace {

using testing::HostTest;

// Entry n of the interrupt vector table is four bytes at linear address 4n, read here as one
// 32-bit value so that offset and segment are compared together.
uint32_t vector_bytes(platform::Machine& m, int n) {
    return m.memory().read32(4u * uint32_t(n));
}

bool silenced(uint8_t n) {
    return std::find(SILENCED_VECTORS.begin(), SILENCED_VECTORS.end(), n) != SILENCED_VECTORS.end();
}

// Vector 0xFF supplies the value that silenced vectors are expected to hold, so the fill and the
// checks stop at 0xFE. Each other vector gets a value containing its number, which exposes a
// restore into the wrong entry. Vectors outside the list must stay unchanged throughout.
TEST_F(HostTest, SilencedVectorsLeadToTheQuietHandlerAndComeBackAsFound) {
    // Give every vector its own contents so a wrong restore shows.
    for (int n = 0; n < 0xFF; ++n) machine.memory().write32(4u * n, 0x12340000u + n);
    const uint32_t quiet = vector_bytes(machine, 0xFF);

    silence_vectors(host);
    for (int n = 0; n < 0xFF; ++n) {
        const uint32_t expected = silenced(uint8_t(n)) ? quiet : 0x12340000u + n;
        EXPECT_EQ(vector_bytes(machine, n), expected) << n;
    }
    // Restoring goes one vector at a time, so the saved values must be kept per vector.
    for (uint8_t n : SILENCED_VECTORS) restore_vector(host, n);
    for (int n = 0; n < 0xFF; ++n) EXPECT_EQ(vector_bytes(machine, n), 0x12340000u + n) << n;
}

// No silence_vectors call comes first, so nothing has been saved for 0x1C. A restore that wrote an
// empty saved value would destroy the pointer found there.
TEST_F(HostTest, RestoringAVectorNeverSavedLeavesItAlone) {
    machine.memory().write32(4u * 0x1C, 0xCAFE0001);
    restore_vector(host, 0x1C);
    EXPECT_EQ(vector_bytes(machine, 0x1C), 0xCAFE0001u);
}

// Lays out a LaunchBlock by hand: the chunk's segment at 0x10, its offset at 0x20, its length at
// 0x30, then 23 four-byte slots from 0x32. The first 20 are pictures and the last 3 are saves.
TEST_F(HostTest, SlotTablesAreCopiedSegmentWordFirst) {
    platform::Memory& m = machine.memory();
    const uint32_t block = platform::linear(devlib::LAUNCH_BLOCK_SEG, 0);
    m.write16(block + 0x01, devlib::LAUNCH_MARKER);
    m.write16(block + 0x10, 0x2345);
    m.write16(block + 0x20, 0x0010);
    m.write16(block + 0x30, 812);
    // Each slot has its own segment, so a shifted or swapped copy shows. Slot 19 is 0x3013 with
    // offset 1 + 19 % 16 = 4, and slot 20, the first save slot, is 0x3014 with offset 5.
    for (uint32_t k = 0; k < 23; ++k) {
        m.write16(block + 0x32 + 4 * k, uint16_t(0x3000 + k));
        m.write16(block + 0x34 + 4 * k, uint16_t(1 + k % 16));
    }
    // A missing picture is a slot whose two words are both zero, and it must arrive as a null
    // pointer without shifting the slots after it.
    m.write16(block + 0x32 + 4 * 5, 0);  // PICT6 missing
    m.write16(block + 0x34 + 4 * 5, 0);

    EXPECT_TRUE(launch_marker_present(host));
    read_chunk_location(host);
    copy_slot_tables(host);
    EXPECT_EQ(host.chunk, (platform::FarPtr{0x2345, 0x0010}));
    EXPECT_EQ(host.chunk_length, 812);
    EXPECT_EQ(host.picture_slots[0], (platform::FarPtr{0x3000, 1}));
    EXPECT_TRUE(host.picture_slots[5].is_null());
    EXPECT_EQ(host.picture_slots[19], (platform::FarPtr{0x3013, 4}));
    EXPECT_EQ(host.save_slots[0], (platform::FarPtr{0x3014, 5}));
    EXPECT_EQ(host.save_slots[2], (platform::FarPtr{0x3016, 7}));
}

// The word sits at an odd offset, so a reader that rounded down to offset 0 would accept the first
// write and miss the second.
TEST_F(HostTest, MarkerIsTheWordAtOffsetOne) {
    platform::Memory& m = machine.memory();
    const uint32_t block = platform::linear(devlib::LAUNCH_BLOCK_SEG, 0);
    m.write16(block, devlib::LAUNCH_MARKER);  // at offset 0 it does not count
    EXPECT_FALSE(launch_marker_present(host));
    m.write16(block + 1, devlib::LAUNCH_MARKER);
    EXPECT_TRUE(launch_marker_present(host));
}

// Makes the OS's area table put the file area's start at `start`.
void move_file_area(platform::Memory& m, uint32_t start) {
    // Reads the whole table, changes one address and writes it back, so the other areas keep their
    // entries.
    platform::StoreTable table;
    m.read_block(platform::STORE_TABLE, table);
    platform::set_table_address(table, platform::FILE_AREA, start);
    m.write_block(platform::STORE_TABLE, table);
}

// The entry at 0x1C20A must be the work file itself, whole: "  DIZA" sorts before
// "  DIZURO" and carries both checked letters, yet its data are someone's.
TEST(WorkFilePlacement, FixedBuffersOnlyWhenTheWholeWorkFileEntryIsThere) {
    // Each case places an entry, may damage it, and then asks place_work_buffers for its choice.
    // The fixed buffers are allowed only if the position, name, size and trailer all agree; the
    // smallest size accepted is 5170.
    struct Case {
        const char* what;
        const char* name;
        uint16_t size;
        // Null when the entry is left as placed. For size 5400 the repeated size lies at offset
        // 5398 and the zero before it at 5397, the two places that the trailer cases overwrite.
        std::function<void(platform::Memory&)> spoil;
        bool in_place;
    };
    const uint32_t entry = devlib::WORK_FILE_ENTRY;
    const Case cases[] = {
        {"work file first in the file area", "  DIZURO", 5400, nullptr, true},
        {"larger work file", "  DIZURO", 9000, nullptr, true},
        {"just long enough for the console buffer", "  DIZURO", 5170, nullptr, true},
        {"one byte short of the console buffer", "  DIZURO", 5169, nullptr, false},
        {"another entry with both letters", "  DIZA", 5400, nullptr, false},
        {"another entry with one letter", "  DIARY", 5400, nullptr, false},
        {"not in the file area", "  DIZURO", 5400, [](auto& m) { m.write8(entry + 2, 7); }, false},
        {"size not repeated at the end", "  DIZURO", 5400,
         [](auto& m) { m.write16(entry + 5400 - 2, 5401); }, false},
        {"no zero before the trailing size", "  DIZURO", 5400,
         [](auto& m) { m.write8(entry + 5400 - 3, 1); }, false},
        {"empty memory", "", 0, [](auto& m) { m.fill(entry, 16, 0); }, false},
        // The same bytes inside another entry, where the area table puts no entry.
        {"file area beginning elsewhere", "  DIZURO", 5400,
         [](auto& m) { move_file_area(m, entry - 0x100); }, false},
    };
    for (const Case& c : cases) {
        std::string console;
        platform::Machine machine(testing::capture_console(&console));
        platform::Memory& m = machine.memory();
        // The trailer is written at size - 3 and size - 2, so with size 0 those writes would land
        // in front of the entry.
        if (c.size >= 3) testing::place_work_file(m, c.size, c.name);
        // Has to follow the placing, which would otherwise overwrite the damage, and come before
        // place_work_buffers, which reads the result.
        if (c.spoil) c.spoil(m);
        Host host(machine);
        place_work_buffers(host);
        EXPECT_EQ(host.work_file_in_place, c.in_place) << c.what;
        const platform::FarPtr expected =
            c.in_place ? platform::FarPtr{devlib::SAVE_BUFFER1_SEG, 0} : platform::FarPtr{};
        // When the entry is refused the buffer pointer must be null and not merely flagged, so no
        // later save can reach the fixed address through it.
        EXPECT_EQ(host.plane_saves.buffers[1], expected) << c.what;
    }
}

}  // namespace
}  // namespace interpreter
