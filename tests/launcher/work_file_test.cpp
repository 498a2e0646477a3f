// The work file: made when missing, its place checked, the font given to it, and the
// placement warning with and without F1.

#include "devlib/font.h"
#include "tests/launcher/launcher_fixture.h"

namespace launcher_test {
namespace {

using devlib::KEY_ESC;
using devlib::KEY_F1;

constexpr char WARNING[] =
    "RAROVIZ n'est pas \xE0 la bonne place:1er. une erreur peut survenir.\n"
    " quittage (sauf si f1) ...";

struct WorkFile : LauncherFixture {
    std::vector<uint8_t> font_area() {
        std::vector<uint8_t> f(devlib::FONT_BYTES);
        mem().read_block(platform::linear(devlib::FONT_AREA_SEG, 0), f);
        return f;
    }
};

// A fresh machine and store for one case of a table.
struct WorkFileCase : WorkFile {
    void TestBody() override {}
};

TEST_F(WorkFile, PlacementIsRightWhenEitherNameLetterIsWhereTheWorkFileLeavesIt) {
    LauncherState state;
    LauncherContext l(machine, state);
    const struct {
        uint8_t first, second;
        bool placed;
    } cases[] = {
        {'I', 'Z', true}, {'I', 0, true},
        {0, 'Z', true},   {'E', 'C', false},  // the letters of another name, not of "  DIZURO"
        {0, 0, false},
    };
    for (const auto& c : cases) {
        mem().write8(0x1C210, c.first);
        mem().write8(0x1C211, c.second);
        EXPECT_EQ(work_file_placed(l), c.placed) << c.first << c.second;
    }
}

TEST_F(WorkFile, ARightlyPlacedWorkFileGetsTheFontAndNoWarning) {
    hold(KEY_ESC);
    EXPECT_EQ(run_launcher(), 0);
    EXPECT_EQ(console, "");
    EXPECT_EQ(entry_address(1, "  DIZURO"), platform::FILE_AREA_START);
    EXPECT_EQ(font_area(),
              std::vector<uint8_t>(devlib::FONT_TABLE.begin(), devlib::FONT_TABLE.end()));
    // The glyph of "A" at 0x1CE4:0208.
    EXPECT_EQ(mem().read8(platform::linear(devlib::FONT_AREA_SEG, 0x208) + 4), 0x60);
}

TEST_F(WorkFile, AnExistingWorkFileIsUsedWhateverItsSize) {
    ASSERT_EQ(store.put(1, "  DIZURO", data(6000)), STORE_OK);
    hold(KEY_ESC);
    EXPECT_EQ(run_launcher(), 0);
    EXPECT_EQ(console, "");
    EXPECT_EQ(store.list(1)[0].size, 6024);
}

TEST_F(WorkFile, AMisplacedWorkFileWarnsWaitsAndQuitsWithoutF1) {
    ASSERT_EQ(store.put(1, "  A", data(10)), STORE_OK);  // sorts before "  DIZURO"
    const uint64_t timer_before = machine.timer_interrupts();
    EXPECT_EQ(run_launcher(), 1);
    EXPECT_EQ(console, WARNING);
    // 150 halts in mono mode, where only the timer ends a halt (a few more come from
    // the splash and the set-up).
    EXPECT_GE(machine.timer_interrupts() - timer_before, 150u);
    EXPECT_EQ(machine.lcd().shown_address(), devlib::SCREEN_LINEAR);
    EXPECT_FALSE(machine.frame_handler_installed());
}

TEST_F(WorkFile, F1GoesOnWhenTheFixedBuffersStillFallInsideTheWorkFile) {
    ASSERT_EQ(store.put(1, "  A", {}), STORE_OK);  // the work file's data then start at 0x1C237
    const uint32_t work = platform::FILE_AREA_START + 24;
    ASSERT_LE(work + 21, FIXED_BUFFERS_START);
    hold(KEY_F1);
    hold(KEY_ESC);
    EXPECT_EQ(run_launcher(), 0);
    EXPECT_EQ(console, WARNING);
    EXPECT_EQ(entry_address(1, "  DIZURO"), work);
    EXPECT_EQ(font_area(),
              std::vector<uint8_t>(devlib::FONT_TABLE.begin(), devlib::FONT_TABLE.end()));
}

TEST_F(WorkFile, F1DoesNotLetTheFixedBuffersOverwriteAnotherEntry) {
    ASSERT_EQ(store.put(1, "  A", data(2000, 3)), STORE_OK);  // its data cover 0x1C240..
    hold(KEY_F1);
    hold(KEY_ESC);
    EXPECT_EQ(run_launcher(), 1);
    EXPECT_EQ(console, WARNING);
    EXPECT_EQ(store.read(1, "  A"), data(2000, 3));  // no font written over it
}

// A store whose used part lies wholly above the fixed buffers: once F1 lets the launch
// go on, the font goes into free memory and no entry changes.
TEST_F(WorkFile, F1GoesOnWhenTheFixedBuffersLieOutsideTheUsedStore) {
    ASSERT_EQ(store.put(1, "MYLCGAME", data(3000, 9)), STORE_OK);
    const uint32_t base = record_address(0);
    const uint32_t used_end = record_address(platform::RECORD_USED_END) + 1;
    const uint32_t moved = FIXED_BUFFERS_END + 0x100;
    std::vector<uint8_t> used(used_end - base);
    mem().read_block(base, used);
    mem().fill(base, uint32_t(used.size()), 0);
    mem().write_block(moved, used);
    for (int k = 0; k <= platform::RECORD_MIRROR; ++k)
        set_record_address(k, record_address(k) + (moved - base));
    ASSERT_EQ(store.read(1, "MYLCGAME"), data(3000, 9));

    hold(KEY_F1);
    hold(KEY_ESC);
    EXPECT_EQ(run_launcher(), 0);
    EXPECT_EQ(console, WARNING);
    EXPECT_GT(entry_address(1, "  DIZURO"), FIXED_BUFFERS_END);
    EXPECT_EQ(font_area(),
              std::vector<uint8_t>(devlib::FONT_TABLE.begin(), devlib::FONT_TABLE.end()));
    EXPECT_EQ(store.read(1, "MYLCGAME"), data(3000, 9));
}

// The name letters are right in every case, yet the fixed buffers (0x1C240..0x1D639) fit
// the work file's data only from 5146 data bytes on; a shorter one would let the font
// copy and the interpreter's buffers run into the entry behind it.
TEST_F(WorkFile, AWorkFileTooShortForTheFixedBuffersIsRefusedWithNothingWritten) {
    const struct {
        size_t data_bytes;
        bool accepted;
    } cases[] = {{0, false}, {100, false}, {5145, false}, {5146, true}, {5376, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data_bytes);
        WorkFileCase t;
        ASSERT_EQ(t.store.put(1, "  DIZURO", t.data(c.data_bytes, 7)), STORE_OK);
        ASSERT_EQ(t.store.put(1, "MYLCGAME", t.data(3000, 9)), STORE_OK);
        t.hold(KEY_F1);  // F1 cannot let a refused placement go on either
        t.hold(KEY_ESC);
        EXPECT_EQ(t.run_launcher(), c.accepted ? 0 : 1);
        EXPECT_EQ(t.console, c.accepted ? "" : WARNING);
        EXPECT_EQ(t.store.read(1, "MYLCGAME"), t.data(3000, 9));
        if (!c.accepted) {
            EXPECT_EQ(t.store.read(1, "  DIZURO"), t.data(c.data_bytes, 7));
        }
        EXPECT_EQ(t.font_area() ==
                      std::vector<uint8_t>(devlib::FONT_TABLE.begin(), devlib::FONT_TABLE.end()),
                  c.accepted);
    }
}

// "  DIARY" sorts before the work file and shares the letter 'I' at 0x1C210 with it, which
// passes the letter check; the work file made behind it does not hold the fixed buffers.
TEST_F(WorkFile, AFirstEntrySharingOneCheckedLetterIsRefusedWithNothingWritten) {
    ASSERT_EQ(store.put(1, "  DIARY", data(4000, 5)), STORE_OK);
    ASSERT_EQ(mem().read8(0x1C210), 'I');
    EXPECT_EQ(run_launcher(), 1);
    EXPECT_EQ(console, WARNING);
    EXPECT_EQ(machine.lcd().shown_address(), devlib::SCREEN_LINEAR);
    EXPECT_EQ(store.read(1, "  DIARY"), data(4000, 5));
    ASSERT_NE(entry_address(1, "  DIZURO"), 0u);
    EXPECT_EQ(store.read(1, "  DIZURO"), std::vector<uint8_t>(5376, 0));
}

}  // namespace
}  // namespace launcher_test
