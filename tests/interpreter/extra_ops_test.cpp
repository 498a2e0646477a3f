// The extra instructions' effect on device memory, in mono and in grey mode.
#include "interpreter/vm/extra_ops.h"

#include <vector>

#include "devlib/blit.h"
#include "devlib/font.h"
#include "devlib/screen.h"
#include "host_fixture.h"
#include "interpreter/host/work_file.h"

namespace interpreter {
namespace {

using testing::HostTest;

constexpr uint32_t SCREEN_BYTES = devlib::PAGE_BYTES * devlib::PAGE_COUNT;

// Each test calls an instruction directly on the host and compares raw screen bytes before and
// after. In grey mode plane k has its front at page 2k and its back at page 2k + 1, so the three
// planes use pages 0 to 5.
class ExtraOp : public HostTest {
  protected:
    // The work file goes in first because place_work_buffers inspects it when choosing where
    // planes are saved. Tests also call this again to repaint the screen between cases.
    void SetUp() override {
        testing::place_work_file(machine.memory());
        place_work_buffers(host);
        // Every screen byte distinct enough that a copy or a clear shows.
        for (uint32_t i = 0; i < SCREEN_BYTES; ++i)
            machine.memory().write8(devlib::SCREEN_LINEAR + i, uint8_t(i * 7 + 1));
    }
    // The screen is repainted after the mode switch, so the tests start from known bytes whatever
    // the switch itself does to the pages.
    void enter_grey() {
        devlib::Device d = host.device();
        devlib::scr_setmode(d, 1);
        for (uint32_t i = 0; i < SCREEN_BYTES; ++i)
            machine.memory().write8(devlib::SCREEN_LINEAR + i, uint8_t(i * 7 + 1));
    }
    std::vector<uint8_t> block(uint32_t linear, uint32_t count) {
        std::vector<uint8_t> bytes(count);
        machine.memory().read_block(linear, bytes);
        return bytes;
    }
    std::vector<uint8_t> screen() { return block(devlib::SCREEN_LINEAR, SCREEN_BYTES); }
    std::vector<uint8_t> page(int n) { return block(devlib::page_linear(n), devlib::PAGE_BYTES); }
};

TEST_F(ExtraOp, ShowCopiesTheBackPlanesInGreyModeOnly) {
    const auto before = screen();
    op_show(host);
    EXPECT_EQ(screen(), before);

    enter_grey();
    op_show(host);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(page(2 * k), page(2 * k + 1)) << "plane " << k;
}

// The buffers are filled with 0xEE so that a write shows. Three inputs are told apart: false saves
// the back planes, true restores them, and nullopt, standing for an argument that is no boolean,
// does nothing.
TEST_F(ExtraOp, PlanesSavesOnFalseRestoresOnTrueAndIgnoresOtherValues) {
    const uint32_t buffer0 = platform::linear(devlib::SAVE_BUFFER0_SEG, 0);
    machine.memory().fill(buffer0, 3 * devlib::PAGE_BYTES, 0xEE);
    op_planes(host, false);  // mono mode: nothing
    EXPECT_EQ(block(buffer0, 3 * devlib::PAGE_BYTES),
              std::vector<uint8_t>(3 * devlib::PAGE_BYTES, 0xEE));

    enter_grey();
    const auto back0 = page(1);
    op_planes(host, std::nullopt);  // a number such as 0 is not a boolean
    EXPECT_EQ(block(buffer0, devlib::PAGE_BYTES), std::vector<uint8_t>(devlib::PAGE_BYTES, 0xEE));
    op_planes(host, false);
    EXPECT_EQ(block(buffer0, devlib::PAGE_BYTES), back0);
    // Wiping the plane makes the restore visible; otherwise page 1 would match even if nothing
    // were copied back.
    machine.memory().fill(devlib::back_plane(0), devlib::PAGE_BYTES, 0);
    op_planes(host, true);
    EXPECT_EQ(page(1), back0);
}

TEST_F(ExtraOp, PlanesWithoutTheWorkFileKeepTheFixedBuffersUntouched) {
    // Spoiling the checked byte is not enough, because SetUp has already chosen the buffers. The
    // choice has to be made again by the next call.
    machine.memory().write8(devlib::WORK_FILE_CHECK_LINEAR, 'X');
    place_work_buffers(host);
    const uint32_t buffer0 = platform::linear(devlib::SAVE_BUFFER0_SEG, 0);
    machine.memory().fill(buffer0, 3 * devlib::PAGE_BYTES, 0xEE);
    enter_grey();
    // Five pages from the first back plane span pages 1 to 5. The back planes lie at offsets 0,
    // 2048 and 4096 in this copy, with front pages between them.
    const auto back = block(devlib::back_plane(0), 5 * devlib::PAGE_BYTES);
    op_planes(host, false);
    machine.memory().fill(devlib::back_plane(0), 5 * devlib::PAGE_BYTES, 0);
    op_planes(host, true);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(page(2 * k + 1),
                  std::vector(back.begin() + 2048 * k, back.begin() + 2048 * k + 1024));
    // Saving and restoring worked, yet the fixed area still holds 0xEE, so the planes were kept
    // elsewhere.
    EXPECT_EQ(block(buffer0, 3 * devlib::PAGE_BYTES),
              std::vector<uint8_t>(3 * devlib::PAGE_BYTES, 0xEE));
}

// In mono mode the argument is the page number itself, valid from 0 to 6. In grey mode the
// argument 3 does not select a page: pages 1, 3 and 5 are all cleared, while front page 0 and page
// 6 keep their contents.
TEST_F(ExtraOp, ClsClearsOneMonoPageOrTheWholeBackPicture) {
    struct Case {
        int16_t n;
        int cleared;  // page cleared, or -1 for none
    };
    for (const Case& c : {Case{3, 3}, Case{0, 0}, Case{6, 6}, Case{7, -1}, Case{-1, -1}}) {
        // Repaints what the previous case cleared. Every page is then compared, so a clear that
        // ran over into a neighbouring page would fail.
        SetUp();
        const auto before = screen();
        op_cls(host, c.n);
        for (int p = 0; p < devlib::PAGE_COUNT; ++p) {
            const auto expected = p == c.cleared ? std::vector<uint8_t>(devlib::PAGE_BYTES, 0)
                                                 : std::vector(before.begin() + 1024 * p,
                                                               before.begin() + 1024 * (p + 1));
            EXPECT_EQ(page(p), expected) << "cls " << c.n << ", page " << p;
        }
    }
    enter_grey();
    const auto front0 = page(0);
    op_cls(host, 3);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(page(2 * k + 1), std::vector<uint8_t>(devlib::PAGE_BYTES, 0));
    EXPECT_EQ(page(0), front0);
    EXPECT_NE(page(6), std::vector<uint8_t>(devlib::PAGE_BYTES, 0));
}

TEST_F(ExtraOp, KeyTestsTheNumberedKeyTable) {
    machine.keypad().set_key(7, 4, true);  // Esc
    machine.keypad().set_key(1, 1, true);  // digit 0
    // Two cases need working out: 86 gives 85 AND 63 = 21, a real entry whose key is not held, and
    // 115 gives 114 AND 63 = 50, the first entry past the table.
    struct Case {
        int16_t k;
        bool down;
    };
    // Entry (k - 1) AND 63: 65 and -63 are key 1 again, 100 is Esc (36); 0 and 51..64
    // fall on the entries past the 50-entry table, which are never down.
    for (const Case& c : {Case{36, true}, Case{1, true}, Case{2, false}, Case{35, false},
                          Case{0, false}, Case{51, false}, Case{64, false}, Case{65, true},
                          Case{-63, true}, Case{100, true}, Case{86, false}, Case{115, false}})
        EXPECT_EQ(op_key(host, c.k), c.down) << "key " << c.k;
}

TEST_F(ExtraOp, ScrollsMoveTheBackPictureInGreyModeOnly) {
    const auto before = screen();
    op_scrollx(host, 1, 0);
    op_scrolly(host, -2, 4);
    EXPECT_EQ(screen(), before);

    enter_grey();
    const auto grey_before = page(1);
    op_scrollx(host, 1, 0);
    EXPECT_NE(page(1), grey_before);
    // Taken as the new baseline so that the last check proves the vertical scroll moved something,
    // not just the horizontal one before it.
    const auto after_x = page(1);
    op_scrolly(host, 1, 100);
    EXPECT_NE(page(1), after_x);
}

// Draws through the instructions on one machine and straight through scr_blit on a second, then
// compares the whole screens. Script coordinates start at 1 and the blit's at 0, so column 10, row
// 5 becomes 9, 4.
TEST_F(ExtraOp, BitmapDrawsAtSetxColumnAndItsRowInBothModes) {
    // A glyph takes 20 bytes and the table begins at character 39, so 'A' (65) is glyph 26, at
    // offset 520.
    std::span<const uint8_t> glyph(devlib::FONT_TABLE.data() + 20 * ('A' - 39), 20);
    for (bool grey_mode : {false, true}) {
        std::string other_console;
        // The settings keep a pointer to the console string, so the string is declared first and
        // outlives the machine.
        platform::Machine reference(testing::capture_console(&other_console));
        Host reference_host(reference);
        devlib::Device rd = reference_host.device();
        SetUp();
        if (grey_mode) {
            enter_grey();
            devlib::scr_setmode(rd, 1);
        }
        // Copied after the mode switch and before any drawing, so both machines draw over
        // identical bytes.
        for (uint32_t i = 0; i < SCREEN_BYTES; ++i)
            reference.memory().write8(devlib::SCREEN_LINEAR + i,
                                      machine.memory().read8(devlib::SCREEN_LINEAR + i));

        op_setx(host, 10);
        op_bitmap(host, 5, glyph);
        devlib::scr_blit(rd, 9, 4, glyph);
        std::vector<uint8_t> expected(SCREEN_BYTES);
        reference.memory().read_block(devlib::SCREEN_LINEAR, expected);
        EXPECT_EQ(screen(), expected) << (grey_mode ? "grey" : "mono");
        EXPECT_EQ(host.bitmap_x, 9);
    }
}

TEST_F(ExtraOp, BitmapOfANonStringOrAShortStringReadsNoFurther) {
    const auto before = screen();
    op_bitmap(host, 5, std::nullopt);
    EXPECT_EQ(screen(), before);

    // The header promises 5 rows; the string ends after the first. Only the first row
    // may be drawn and nothing past the string is read (the sanitiser would see it).
    const std::vector<uint8_t> cut = {0, 0, 5, 4, 0xF0, 0xF0, 0x00};
    op_setx(host, 1);
    op_bitmap(host, 1, std::span(cut));
    const auto after = screen();
    int changed = 0;
    for (uint32_t i = 0; i < SCREEN_BYTES; ++i) changed += after[i] != before[i];
    // An upper bound and not an exact count, because a drawn byte may equal the one already there.
    EXPECT_LE(changed, 3);  // one row, one byte in each of the three back planes
}

}  // namespace
}  // namespace interpreter
