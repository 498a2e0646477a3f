/*
 * Checks the keyboard and waiting routines against the emulated keypad, clock and BIOS buffer. A
 * key read puts a column word on port 0x13 and takes the row's bit from what comes back; the
 * fixture's recorder sits on that port, so tests see the writes as well as the results. Waiting is
 * made of halts, and halts move the clock, so scripted keys can be timed in ticks.
 */
#include "devlib/keys.h"

#include "devlib/key_table.h"
#include "devlib/screen.h"
#include "platform/memory/device_map.h"
#include "tests/screen/device_fixture.h"

namespace devlib::test {
namespace {

TEST(KbdTest, SelectsTheColumnWithAWordAndReadsTheRowBit) {
    struct Case {
        uint16_t row, column;
        uint16_t word;     // written to port 0x13
        KeyPosition held;  // the one key down
        uint16_t expected;
    };
    // The word is 1 << column cut to 16 bits: column 10 gives 0x0400, column 16 gives 0. A row
    // reads bit 0x80 >> row. The row comes first in these cases, while KeyPosition and kbd_test
    // take the column first.
    const Case cases[] = {
        {1, 2, 0x0004, {2, 1}, 1},    // digit 1
        {0, 3, 0x0008, {3, 0}, 1},    // row 0 is bit 0x80
        {7, 3, 0x0008, {3, 7}, 1},    // row 7 is bit 0x01
        {6, 3, 0x0008, {3, 7}, 0},    // the neighbouring row
        {7, 4, 0x0010, {3, 7}, 0},    // the same row of another column
        {1, 10, 0x0400, {10, 1}, 1},  // F1
        {1, 16, 0x0000, {0, 1}, 0},   // a column above 15 selects no line
    };
    for (const Case& c : cases) {
        Rig rig;
        rig.machine->keypad().set_key(c.held.column, c.held.row, true);
        Device d = rig.device();
        EXPECT_EQ(kbd_test(d, c.column, c.row), c.expected)
            << "row " << c.row << " column " << c.column;
        EXPECT_EQ(rig.matrix_port.writes, (std::vector<PortWrite>{{0x13, c.word, 16}}));
    }
}

TEST(KbdKey, TakesColumnThenRowAndSeesOnlyItsOwnKeyOfTwoHeld) {
    Rig rig;
    rig.machine->keypad().set_key(2, 1, true);  // digit 1
    rig.machine->keypad().set_key(7, 4, true);  // Esc
    Device d = rig.device();
    EXPECT_EQ(kbd_key(d, 2, 1), 1);
    EXPECT_EQ(kbd_key(d, 7, 4), 1);
    // These two places pair the column of one held key with the row of the other, and would read
    // pressed if both columns were selected at once.
    EXPECT_EQ(kbd_key(d, 2, 4), 0);
    EXPECT_EQ(kbd_key(d, 7, 1), 0);
    EXPECT_EQ(rig.matrix_port.writes.front(), (PortWrite{0x13, 0x0004, 16}));
}

TEST(KbdKey, SeesAScriptedKeyOnceItsTimeHasCome) {
    Rig rig;
    const uint64_t tick = rig.machine->clock().timer_period_ns();
    // Read i happens after i one-halt waits, at i ticks: the read at tick 3 already sees the
    // press, and the one at tick 5 already sees the release.
    rig.machine->keypad().schedule({3 * tick, 7, 4, true});
    rig.machine->keypad().schedule({5 * tick, 7, 4, false});
    Device d = rig.device();
    std::vector<uint16_t> seen;
    for (int i = 0; i < 6; ++i) {
        seen.push_back(kbd_key(d, KEY_ESC.column, KEY_ESC.row));
        sys_wait(d, 1);
    }
    EXPECT_EQ(seen, (std::vector<uint16_t>{0, 0, 0, 1, 1, 0}));
}

TEST(KeyPosition, NumbersKeysAsTheInterpreterDoes) {
    struct Case {
        int16_t key;
        KeyPosition position;
    };
    // Column 16 stands for no key, since it selects no line. 65 is found as key 1, but 64 gets the
    // same answer as 0.
    const Case cases[] = {
        {1, {1, 1}},   {20, {0, 7}},  {21, {5, 1}}, {37, {9, 1}},  {38, {9, 3}},
        {39, {9, 2}},  {40, {9, 4}},  {41, {8, 1}}, {50, {10, 6}}, {65, {1, 1}},  // wraps to 1
        {51, {16, 0}}, {64, {16, 0}}, {0, {16, 0}},                               // past the table
    };
    for (const Case& c : cases) EXPECT_EQ(key_position(c.key), c.position) << "key " << c.key;
}

TEST(KeyPosition, AKeyPastTheTableNeverReadsPressed) {
    Rig rig;
    for (int c = 0; c < 16; ++c)
        for (int r = 0; r < 8; ++r) rig.machine->keypad().set_key(c, r, true);
    Device d = rig.device();
    const KeyPosition p = key_position(55);
    // Column 16 puts word 0 on the port, so no key answers although all 128 are held.
    EXPECT_EQ(kbd_key(d, p.column, p.row), 0);
}

TEST(SysWait, HaltsOncePerInterrupt) {
    for (uint16_t n : {0, 1, 100}) {
        Rig rig;
        Device d = rig.device();
        EXPECT_EQ(sys_wait(d, n), 0);
        EXPECT_EQ(rig.machine->timer_interrupts(), n);
        EXPECT_EQ(rig.machine->clock().now_ns(), n * rig.machine->clock().timer_period_ns());
    }
}

TEST(SysWait, CountsFrameInterruptsTooInGreyMode) {
    Rig rig;
    Device d = rig.device();
    scr_setmode(d, 1);
    sys_wait(d, 820);
    const uint64_t timer = rig.machine->timer_interrupts();
    EXPECT_EQ(timer + rig.machine->frame_interrupts(), 820u);
    // 18.2 timer ticks and 64 frames a second: about 182 of the 820 halts end at a tick.
    EXPECT_NEAR(double(timer), 820 * 18.2065 / (18.2065 + 64.0), 2.0);
}

TEST(SysWait, WaitsTheFullCountForLargeArguments) {
    Rig rig;
    Device d = rig.device();
    // 65535 is the largest count 16 bits hold; taken as signed it would be -1, and the wait could
    // end at once.
    sys_wait(d, 65535);
    EXPECT_EQ(rig.machine->timer_interrupts(), 65535u);
}

TEST(KbdFlush, EmptiesTheOsKeyboardBuffer) {
    Rig rig;
    for (uint16_t key : {0x1E61, 0x3062, 0x2E63}) rig.machine->bios().push_keystroke(key);
    ASSERT_FALSE(rig.machine->bios().keyboard_buffer_empty());
    Device d = rig.device();
    kbd_flush(d);
    EXPECT_TRUE(rig.machine->bios().keyboard_buffer_empty());
    // Equal buffer pointers would be enough to read as empty, so the words are checked too: the
    // flush must leave zeros.
    for (uint32_t a = platform::BIOS_KBD_BUFFER; a < platform::BIOS_KBD_BUFFER_END; a += 2)
        EXPECT_EQ(rig.mem().read16(a), 0) << std::hex << a;
    // The buffer still works afterwards.
    rig.machine->bios().push_keystroke(0x1C0D);
    EXPECT_FALSE(rig.machine->bios().keyboard_buffer_empty());
}

}  // namespace
}  // namespace devlib::test
