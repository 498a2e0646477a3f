// print, curseur, print2 and letter.
#include <vector>

#include "api_fixture.h"
#include "devlib/font.h"
#include "devlib/screen_map.h"
#include "devlib/text.h"
#include "platform/memory/device_map.h"
#include "scriptapi/text8.h"

namespace scriptapi::testing {
namespace {

using S = std::string;

// Joins the three back planes, plane 0 first, into one byte list of 3 * PAGE_BYTES. The drawing
// tests compare whole lists, so a pixel in the wrong plane or outside the text shows up as well as
// a missing one.
std::vector<uint8_t> back_planes(const platform::Memory& mem) {
    std::vector<uint8_t> bytes;
    for (int k = 0; k < 3; ++k) {
        for (uint32_t i = 0; i < devlib::PAGE_BYTES; ++i)
            bytes.push_back(mem.read8(devlib::back_plane(k) + i));
    }
    return bytes;
}

void clear_back_planes(platform::Memory& mem) {
    for (int k = 0; k < 3; ++k) mem.fill(devlib::back_plane(k), devlib::PAGE_BYTES, 0);
}

// The BIOS data area counts columns and rows from 0, while curseur and misc count from 1.
int cursor_column(const platform::Memory& mem) {
    return mem.read8(platform::linear(platform::BIOS_DATA_SEG, platform::BIOS_CURSOR_COLUMN_OFF));
}
int cursor_row(const platform::Memory& mem) {
    return mem.read8(platform::linear(platform::BIOS_DATA_SEG, platform::BIOS_CURSOR_ROW_OFF));
}

TEST_F(ScriptApiTest, PrintWritesEachPieceWithNothingBetween) {
    struct Case {
        std::vector<Value> args;
        const char* shown;
    };
    // A piece ends at a '$' or at a zero byte, but the pieces after it are still printed:
    // "abcde$fg" then "h" gives "abcdeh". The explicit length 3 keeps the zero inside the string.
    // Numbers show six significant digits, so 1/3 is 0.333333 and 100000000 turns into 1e+08. A
    // table prints nothing and does not stop what follows.
    const Case cases[] = {
        {{S("A"), 1.0, Nil{}, true}, "A1niltrue"},
        {{S("ab"), Table{}, S("cd"), false}, "abcdfalse"},
        {{S("abcde$fg"), S("h")}, "abcdeh"},
        {{S("x\0y", 3)}, "x"},
        {{1.0 / 3.0}, "0.333333"},
        {{100000000.0}, "1e+08"},
        {{}, ""},
    };
    for (const Case& c : cases) {
        console.clear();
        EXPECT_TRUE(call("print", c.args).empty());
        EXPECT_EQ(console, c.shown);
    }
    enter_grey();
    console.clear();
    call("print", {S("hidden")});
    EXPECT_EQ(console, "");
}

TEST_F(ScriptApiTest, CurseurPlacesTheConsoleCursorLineFirst) {
    call("curseur", {3.0, 10.0});
    EXPECT_EQ(cursor_row(mem()), 2);
    EXPECT_EQ(cursor_column(mem()), 9);
    call("print", {S("x")});
    std::vector<Value> place = call("misc", {S("curseur")});
    ASSERT_EQ(place.size(), 2u);
    EXPECT_EQ(std::get<double>(place[0]), 11);
    EXPECT_EQ(std::get<double>(place[1]), 3);

    call("curseur", {2.0, 5.0});
    place = call("misc", {S("curseur")});
    EXPECT_EQ(std::get<double>(place[0]), 5);
    EXPECT_EQ(std::get<double>(place[1]), 2);

    call("curseur", {7.0});
    call("curseur", {7.0, 7.0, 7.0});
    enter_grey();
    call("curseur", {7.0, 7.0});
    EXPECT_EQ(cursor_row(mem()), 1);
}

TEST_F(ScriptApiTest, Print2ModesPickPositionAndDrawing) {
    enter_grey();
    struct Case {
        double mode;
        double x, y;
        uint8_t flags;
        int px, py;
    };
    // Modes 1 and 5 take a character cell and the others a pixel, both counted from 1, so 7,9 is
    // drawn at 6,8. Mode 0 draws as mode 4 does. The last case wraps around the screen: 129 - 1 =
    // 128 becomes 0 and 66 - 1 = 65 becomes 1.
    const Case cases[] = {
        {1, 2, 3, TEXT8_CELL, 1, 2},   {2, 7, 9, 0, 6, 8},          {3, 7, 9, TEXT8_XOR, 6, 8},
        {4, 7, 9, TEXT8_OPAQUE, 6, 8}, {5, 2, 3, TEXT8_CELL, 1, 2}, {0, 7, 9, TEXT8_OPAQUE, 6, 8},
        {2, 129, 66, 0, 0, 1},
    };
    for (const Case& c : cases) {
        // The planes start from 0x33 rather than 0 because over an empty background XOR would look
        // the same as plain drawing. The same fill is repeated before the script call so both
        // drawings start alike.
        for (int k = 0; k < 3; ++k) mem().fill(devlib::back_plane(k), devlib::PAGE_BYTES, 0x33);
        devlib::Device d = device();
        scr_text8(d, uint16_t(c.px), uint16_t(c.py), "AB", c.flags, devlib::BACK_PLANE0_SEG);
        std::vector<uint8_t> expected = back_planes(mem());
        for (int k = 0; k < 3; ++k) mem().fill(devlib::back_plane(k), devlib::PAGE_BYTES, 0x33);
        call("print2", {c.x, c.y, c.mode, S("AB")});
        EXPECT_EQ(back_planes(mem()), expected) << "mode " << c.mode;
    }
}

TEST_F(ScriptApiTest, Print2DrawsNumbersAsTextAndNothingForOtherValues) {
    enter_grey();
    call("print2", {1.0, 1.0, 1.0, S("12")});
    std::vector<uint8_t> text = back_planes(mem());
    clear_back_planes(mem());
    call("print2", {1.0, 1.0, 1.0, 12.0});
    EXPECT_EQ(back_planes(mem()), text);

    clear_back_planes(mem());
    std::vector<uint8_t> blank = back_planes(mem());
    call("print2", {1.0, 1.0, 1.0, Table{}});
    call("print2", {1.0, 1.0, 1.0});
    EXPECT_EQ(back_planes(mem()), blank);
    call("setcolor", {false});
    call("print2", {1.0, 1.0, 1.0, S("AB")});
    EXPECT_EQ(back_planes(mem()), blank);
}

TEST_F(ScriptApiTest, LetterDrawsCapitalsAndIntegers) {
    mem().write_block(platform::linear(devlib::FONT_AREA_SEG, 0), devlib::FONT_TABLE);
    enter_grey();
    auto drawn = [&](const std::vector<Value>& args) {
        clear_back_planes(mem());
        call("letter", args);
        return back_planes(mem());
    };
    // Draws the expected picture straight through devlib at pixel 0,0, which is where letter's
    // position 1,1 lands.
    auto reference = [&](const char* text) {
        clear_back_planes(mem());
        devlib::Device d = device();
        devlib::scr_text(d, 0, 0, text, devlib::GlyphSource::builtin());
        return back_planes(mem());
    };
    // Lower case is raised to capitals. A number loses its fraction towards zero, so -12.7 draws
    // "-12", while the string "-12.7" keeps all its characters.
    EXPECT_EQ(drawn({1.0, 1.0, S("abc")}), reference("ABC"));
    EXPECT_EQ(drawn({1.0, 1.0, -12.7}), reference("-12"));
    EXPECT_EQ(drawn({1.0, 1.0, S("-12.7")}), reference("-12.7"));
    EXPECT_EQ(drawn({1.0, 1.0, 0.0}), reference("0"));
    std::vector<uint8_t> blank = drawn({});
    EXPECT_EQ(drawn({1.0, 1.0, Table{}}), blank);
    EXPECT_EQ(drawn({1.0, 1.0, true}), blank);
    call("setcolor", {false});
    EXPECT_EQ(drawn({1.0, 1.0, S("ABC")}), blank);
}

}  // namespace
}  // namespace scriptapi::testing
