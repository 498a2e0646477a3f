/*
 * Checks how text written through the DOS layer moves the cursor, lands in screen memory and
 * reaches the host's console sink. The rig builds a machine whose sink collects the bytes, places
 * the cursor through the video interrupt, and reads the cursor bytes and cell pixels back from the
 * machine's memory. The cursor has to be placed before a write, since the text starts from it.
 * Expected glyphs come from the system font in the same memory, so no pixel pattern is spelled out
 * here.
 */
#include "platform/dos/console.h"

#include <gtest/gtest.h>

#include "platform/machine/machine.h"
#include "platform/memory/device_map.h"

namespace platform {
namespace {

constexpr uint32_t CONSOLE_PAGE = 0x1A200;  // screen page 0, in mono layout
constexpr uint32_t CURSOR_COLUMN = linear(BIOS_DATA_SEG, BIOS_CURSOR_COLUMN_OFF);
constexpr uint32_t CURSOR_ROW = linear(BIOS_DATA_SEG, BIOS_CURSOR_ROW_OFF);

struct ConsoleRig {
    std::string out;
    std::unique_ptr<Machine> m;
    ConsoleRig() {
        MachineSettings s;
        // The sink holds this rig's address, so a rig must stay where it was built; out is
        // declared before m and so outlives the machine.
        s.console_sink = [this](std::string_view b) { out.append(b); };
        m = std::make_unique<Machine>(std::move(s));
    }
    void place(int column, int row) {
        Registers r;
        r.ax = 0x0200;
        r.dx = uint16_t(row << 8 | column);
        m->interrupt(VECTOR_VIDEO, r);
    }
    // The 8 bytes of the text cell at (column, line), top row first.
    std::array<uint8_t, 8> cell(int column, int line) const {
        std::array<uint8_t, 8> rows{};
        // Columns run from the right and rows from the bottom, 64 bytes to a column: the top row
        // of cell (4, 0) is at 64 * 11 + 63 = 767 from the page start.
        for (int k = 0; k < 8; ++k)
            rows[size_t(k)] = m->memory().read8(CONSOLE_PAGE + 64u * uint32_t(15 - column) +
                                                uint32_t(63 - (8 * line + k)));
        return rows;
    }
    std::array<uint8_t, 8> glyph(uint8_t c) const {
        std::array<uint8_t, 8> rows{};
        for (int k = 0; k < 8; ++k)
            rows[size_t(k)] = m->memory().read8(linear(SYSTEM_FONT_SEG, uint16_t(8 * c + k)));
        return rows;
    }
};

TEST(Console, MovesTheCursorBytesThroughControlsWrapAndScroll) {
    struct Case {
        int column, row;  // cursor placed first
        std::string text;
        int end_column, end_row;
    };
    const Case cases[] = {
        {0, 0, "AB", 2, 0},   {5, 3, "AB\r", 0, 3},
        {0, 0, "A\nB", 2, 1}, {0, 0, "A\r\nB", 1, 1},
        {3, 2, "\b\b", 1, 2}, {0, 2, "0123456789abcdefX", 1, 3},  // wraps after column 15
        {15, 7, "Z", 0, 7},  // wrapping off the last line scrolls
        {0, 7, "\n\n", 0, 7},
    };
    for (const Case& c : cases) {
        ConsoleRig rig;
        rig.place(c.column, c.row);
        rig.m->dos().write(c.text);
        EXPECT_EQ(rig.m->memory().read8(CURSOR_COLUMN), c.end_column) << c.text;
        EXPECT_EQ(rig.m->memory().read8(CURSOR_ROW), c.end_row) << c.text;
        EXPECT_EQ(rig.out, c.text);
    }
}

TEST(Console, ScrollingMovesEveryLineUpAndBlanksTheLast) {
    ConsoleRig rig;
    rig.place(4, 0);
    rig.m->dos().write("T");
    rig.place(0, 7);
    rig.m->dos().write("X\n");
    EXPECT_EQ(rig.cell(0, 6), rig.glyph('X'));
    EXPECT_EQ(rig.cell(0, 7), (std::array<uint8_t, 8>{}));
    // A scroll that rotated the lines would bring the T back in column 4.
    for (int line = 0; line < 8; ++line) EXPECT_EQ(rig.cell(4, line), (std::array<uint8_t, 8>{}));
}

TEST(Console, PrintStringWritesNothingWhenTheTextStartsWithDollar) {
    ConsoleRig rig;
    rig.m->memory().write8(0x20000, '$');
    Registers r;
    r.ax = 0x0900;
    // With DX at 0 the text is at 0x2000:0000, linear 0x20000, where the dollar sign was put.
    r.ds = 0x2000;
    rig.m->interrupt(VECTOR_DOS, r);
    EXPECT_EQ(rig.out, "");
    EXPECT_EQ(rig.m->memory().read8(CURSOR_COLUMN), 0);
}

}  // namespace
}  // namespace platform
