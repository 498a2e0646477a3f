// The hand-off: save slots made first, the LaunchBlock byte for byte, the slot pointers.

#include "interpreter/main/interpreter_format.h"
#include "tests/launcher/launcher_fixture.h"

namespace launcher_test {
namespace {

using devlib::KEY_DIGITS;

// The pointer the interpreter must get for the byte at `target`: offset 1..16.
std::pair<uint16_t, uint16_t> pointer_to(uint32_t target) {
    // Taking 1 off before the mask and adding it back turns a remainder of 0 into 16. Target
    // 0x20010 gives offset 16 and segment 0x2000, target 0x20011 gives offset 1 and segment
    // 0x2001; target - offset is a multiple of 16, so the shift loses nothing.
    const uint16_t offset = uint16_t(((target - 1) & 15) + 1);
    return {uint16_t((target - offset) >> 4), offset};
}

struct LauncherHandoff : LauncherFixture {
    void put_word(std::vector<uint8_t>& b, size_t at, uint16_t v) {
        b[at] = uint8_t(v);
        b[at + 1] = uint8_t(v >> 8);
    }
    // Segment first, offset second, the reverse of the usual x86 far pointer in memory.
    void put_pointer(std::vector<uint8_t>& b, size_t at, uint32_t target) {
        const auto [seg, off] = pointer_to(target);
        put_word(b, at, seg);
        put_word(b, at + 2, off);
    }
    // The LaunchBlock the store in memory calls for, built from the store's own listing.
    std::vector<uint8_t> expected_block(const std::string& script) {
        // Gaps and absent slots must read as zero, so only the fields below are written.
        std::vector<uint8_t> b(1024, 0);
        put_word(b, 0x01, 0x2D69);
        const uint32_t entry = entry_address(1, script);
        // Data begins 21 bytes into an entry of area 1 and 11 bytes into a picture entry of area
        // 7. The chunk's segment and offset go to 0x10 and 0x20, not side by side like those of
        // the slots.
        const auto [seg, off] = pointer_to(entry + 21);
        put_word(b, 0x10, seg);
        put_word(b, 0x20, off);
        // The length is the entry's first word less 24, the same difference as between a save
        // slot's listed size of 1048 and the 1024 bytes of its 256 floats.
        put_word(b, 0x30, uint16_t(mem().read16(entry) - 24));
        for (int k = 0; k < 20; ++k) {
            // entry_address gives 0 for a missing name, which leaves the slot zero. k = 19 stands
            // for PICT20 and fills 0x7E to 0x81, right before the first save slot at 0x82.
            const uint32_t picture = entry_address(7, "PICT" + std::to_string(k + 1));
            if (picture) put_pointer(b, 0x32 + 4 * size_t(k), picture + 11);
        }
        for (int s = 0; s < 3; ++s) {
            const uint32_t slot = entry_address(1, "~RARIVI" + std::to_string(s + 1));
            if (slot) put_pointer(b, 0x82 + 4 * size_t(s), slot + 21);
        }
        return b;
    }
};

// The work file's name sorts first and takes the start of the file area, so the script's entry
// cannot keep that place; a pointer taken before the work file is made would miss its data.
TEST_F(LauncherHandoff, AFirstRunMakesTheWorkFileAndSaveSlotsBeforeTakingAnyPointer) {
    ASSERT_EQ(store.put(1, "MYLCGAME", data(200)), STORE_OK);
    // The second argument sets the first byte of the picture, so reading through a slot tells
    // which picture it reaches: index 4 must give 5, for PICT5.
    ASSERT_EQ(store.put(7, "PICT1", data(1024, 1)), STORE_OK);
    ASSERT_EQ(store.put(7, "PICT5", data(1024, 5)), STORE_OK);
    ASSERT_EQ(store.put(7, "PICT20", data(1024, 20)), STORE_OK);
    // Junk in page 1 shows that the launcher clears it before writing the block.
    mem().fill(platform::linear(devlib::LAUNCH_BLOCK_SEG, 0), 1024, 0xEE);
    hold(KEY_DIGITS[1]);
    EXPECT_EQ(run_launcher(), 0);
    ASSERT_TRUE(interpreter.ran);
    EXPECT_EQ(interpreter.argv, (std::vector<std::string>{"C:\\VALDRUNE.EXE"}));
    EXPECT_EQ(console, "execution:");

    const auto files = store.list(1);
    ASSERT_EQ(files.size(), 5u);
    EXPECT_EQ(files[0].name, "  DIZURO");
    EXPECT_EQ(files[0].address, platform::FILE_AREA_START);
    EXPECT_EQ(files[0].size, 5400);
    // The script is files[1]; '~' sorts after the letters, so the save slots follow from index 2.
    for (int s = 0; s < 3; ++s) {
        EXPECT_EQ(files[2 + size_t(s)].name, "~RARIVI" + std::to_string(s + 1));
        EXPECT_EQ(files[2 + size_t(s)].size, 1048);
        EXPECT_EQ(store.save_slot_numbers(s + 1), std::vector<float>(256, 0.0f));
    }
    // Every byte, gaps included, as the final store calls for; the pictures the
    // pointers reach are still the pictures.
    EXPECT_EQ(interpreter.launch_block, expected_block("MYLCGAME"));
    EXPECT_EQ(mem().read8(slot_linear(0x32 + 4 * 4)), 5);
    EXPECT_EQ(mem().read8(slot_linear(0x32 + 4 * 19)), 20);
    EXPECT_EQ(mem().read8(platform::linear(block_word(0x10), block_word(0x20))), 1);
}

TEST_F(LauncherHandoff, OnlyThePicturesThatExistGetASlot) {
    ASSERT_EQ(store.put(1, "ALC", data(10)), STORE_OK);
    ASSERT_EQ(store.put(7, "PICT2", data(1024)), STORE_OK);
    ASSERT_EQ(store.put(7, "PICT15", data(1024)), STORE_OK);
    ASSERT_EQ(store.put(7, "PICT", data(1024)), STORE_OK);    // no number: no slot
    ASSERT_EQ(store.put(7, "PICT02", data(1024)), STORE_OK);  // a leading zero: no slot
    hold(KEY_DIGITS[1]);
    EXPECT_EQ(run_launcher(), 0);
    for (int k = 0; k < 20; ++k) {
        // Index k belongs to picture k + 1, so PICT2 and PICT15 fill 1 and 14.
        const bool filled = k == 1 || k == 14;
        EXPECT_EQ(block_word(uint16_t(0x32 + 4 * k)) != 0, filled) << k;
        if (filled)
            EXPECT_EQ(slot_linear(uint16_t(0x32 + 4 * k)),
                      entry_address(7, "PICT" + std::to_string(k + 1)) + 11);
        else
            EXPECT_EQ(block_word(uint16_t(0x34 + 4 * k)), 0) << k;
    }
}

// A save slot is made only when its name is not in the store yet; here the 100 bytes stay and
// 0x86, the second slot, points at them.
TEST_F(LauncherHandoff, AnExistingSaveSlotOfAnotherSizeIsKeptAsItIs) {
    ASSERT_EQ(store.put(1, "ALC", data(10)), STORE_OK);
    ASSERT_EQ(store.put(1, "~RARIVI2", data(100, 7)), STORE_OK);
    hold(KEY_DIGITS[1]);
    EXPECT_EQ(run_launcher(), 0);
    EXPECT_EQ(store.read(1, "~RARIVI2"), data(100, 7));
    EXPECT_EQ(slot_linear(0x86), entry_address(1, "~RARIVI2") + 21);
    EXPECT_EQ(interpreter.launch_block, expected_block("ALC"));
}

// With 5400 + 1048 + 1000 bytes free, the work file and the first slot leave 1000, too few for
// another 1048.
TEST_F(LauncherHandoff, ASaveSlotTheFullStoreCannotHoldIsPublishedAsAbsent) {
    ASSERT_EQ(store.put(1, "ALC", data(10)), STORE_OK);
    // Room for the work file and one save slot only.
    set_record_address(19, store_first_free(context()) + 5400 + 1048 + 1000);
    hold(KEY_DIGITS[1]);
    EXPECT_EQ(run_launcher(), 0);
    ASSERT_TRUE(interpreter.ran);
    EXPECT_EQ(slot_linear(0x82), entry_address(1, "~RARIVI1") + 21);
    for (uint16_t at : {0x86, 0x88, 0x8A, 0x8C}) EXPECT_EQ(block_word(at), 0) << at;
    EXPECT_EQ(interpreter.launch_block, expected_block("ALC"));
}

TEST_F(LauncherHandoff, AMissingInterpreterFileGivesTheExecErrorAndStatus0) {
    std::filesystem::remove(drive.path / "VALDRUNE.EXE");
    ASSERT_EQ(store.put(1, "ALC", data(10)), STORE_OK);
    hold(KEY_DIGITS[1]);
    EXPECT_EQ(run_launcher(), 0);
    EXPECT_FALSE(interpreter.ran);
    EXPECT_EQ(console, "execution:ERROR while executing: No such file or directory\n");
    // The LaunchBlock stays written.
    EXPECT_EQ(mem().read16(platform::linear(devlib::LAUNCH_BLOCK_SEG, 1)), 0x2D69);
}

// Plain division would turn offset 11 plus header 21, which is 32, into segment step 2 and offset
// 0; the expected pair is step 1 and offset 16. One byte more, 33, gives step 2 and offset 1.
TEST(SlotPointer, KeepsTheOffsetBetween1And16) {
    const struct {
        uint16_t offset;
        uint16_t header;
        uint16_t seg_step;
        uint16_t expected_offset;
    } cases[] = {
        {11, 21, 1, 16}, {12, 21, 2, 1}, {0, 21, 1, 5},   // chunk and save slots
        {5, 11, 0, 16},  {6, 11, 1, 1},  {0, 11, 0, 11},  // pictures
    };
    for (const auto& c : cases) {
        StorageEntryInfo info{};
        info.segment = 0x2000;
        info.offset = c.offset;
        const FarPtr p = slot_pointer(info, c.header);
        EXPECT_EQ(p.seg, 0x2000 + c.seg_step) << c.offset << "+" << c.header;
        EXPECT_EQ(p.off, c.expected_offset) << c.offset << "+" << c.header;
    }
}

}  // namespace
}  // namespace launcher_test

namespace launcher_test {
namespace {

TEST(LauncherToInterpreter, TheInterpreterRunsTheChosenScriptFromTheStore) {
    std::string console;
    platform::Machine machine(store_test::quiet_settings(&console));
    TempFolder drive;
    machine.dos().set_drive('C', drive.path);
    put_interpreter_file(drive.path);
    machine.add_format(interpreter::interpreter_format());
    machine.set_deadline_ns(600'000'000'000);
    const std::string source = "not a chunk";
    StoreEditor(machine).put(
        1, "ALC", std::span(reinterpret_cast<const uint8_t*>(source.data()), source.size()));
    machine.keypad().set_key(devlib::KEY_DIGITS[1].column, devlib::KEY_DIGITS[1].row, true);
    EXPECT_EQ(machine.run(std::make_unique<Launcher>(), {"C:\\TAVERLIN.EXE"}), 0);
    // The interpreter found the chunk the launcher handed over and tried to load it.
    EXPECT_EQ(console.rfind("execution:MAIN: ", 0), 0u) << console;
}

}  // namespace
}  // namespace launcher_test
