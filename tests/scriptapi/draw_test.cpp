// pixl, tstpixel, ligne, fill, copypage and setcolor.
#include <vector>

#include "api_fixture.h"
#include "devlib/screen_map.h"

namespace scriptapi::testing {
namespace {

using S = std::string;

// Returns a copy, so the bytes stay as they were when memory changes later.
std::vector<uint8_t> page_bytes(const platform::Memory& mem, int page) {
    auto all = mem.all();
    return {all.begin() + devlib::page_linear(page),
            all.begin() + devlib::page_linear(page) + devlib::PAGE_BYTES};
}

bool page_blank(const platform::Memory& mem, int page) {
    for (uint8_t b : page_bytes(mem, page)) {
        if (b != 0) return false;
    }
    return true;
}

// The colour codes of the whole back picture, row by row.
std::vector<int> grey_picture(const platform::Memory& mem) {
    // Pixel (x, y) ends up at index 128 * y + x.
    std::vector<int> codes;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 128; ++x) codes.push_back(grey_pixel(mem, x, y));
    }
    return codes;
}

// Script coordinates start at 1 and the pixel helpers at 0, so script (1, 1) is pixel (0, 0). The
// optional last argument is the page, 0 when left out.
TEST_F(ScriptApiTest, MonoPixlSetsAPageBitAndCoordinatesWrap) {
    call("pixl", {1.0, 1.0, 1.0});
    EXPECT_EQ(mono_pixel(mem(), 0, 0, 0), 1);
    EXPECT_EQ(number("tstpixel", {1.0, 1.0}), 1);
    EXPECT_EQ(number("tstpixel", {129.0, 65.0}), 1);

    call("pixl", {5.0, 5.0, 1.0, 3.0});
    EXPECT_EQ(mono_pixel(mem(), 3, 4, 4), 1);
    EXPECT_EQ(number("tstpixel", {5.0, 5.0, 3.0}), 1);
    EXPECT_EQ(number("tstpixel", {5.0, 5.0}), 0);

    // Coordinates that are not numbers, or out of range, count as 0: column 128, row 64.
    struct Case {
        Value x, y;
        int column, row;
    };
    // Fractions are cut towards zero, then 1 is subtracted and the result wraps: -3.99 becomes -3,
    // then -4, which is column 124; 130 becomes 129, which is column 1.
    const Case cases[] = {
        {S("12"), S("7"), 11, 6}, {Table{}, Nil{}, 127, 63}, {S("x"), 40000.0, 127, 63},
        {-32768.0, 3.99, 127, 2}, {-3.99, 2.0, 124, 1},      {130.0, 66.0, 1, 1},
    };
    for (const Case& c : cases) {
        call("pixl", {c.x, c.y, 1.0, 6.0});
        EXPECT_EQ(mono_pixel(mem(), 6, c.column, c.row), 1) << c.column << "," << c.row;
    }
}

// pixl needs three or four arguments, and a page from 0 to 6.
TEST_F(ScriptApiTest, PixlWithAnotherCountOrAPageOutsideTheScreenDoesNothing) {
    const std::vector<Value> calls[] = {
        {1.0, 1.0},
        {1.0, 1.0, 1.0, 0.0, 0.0},
        {1.0, 1.0, 1.0, 7.0},
        {1.0, 1.0, 1.0, 255.0},
        {1.0, 1.0, 1.0, -1.0},
    };
    for (const auto& args : calls) {
        EXPECT_TRUE(call("pixl", args).empty());
        for (int page = 0; page < devlib::PAGE_COUNT; ++page) EXPECT_TRUE(page_blank(mem(), page));
    }
    EXPECT_EQ(number("tstpixel", {1.0, 1.0, 7.0}), 0);
}

TEST_F(ScriptApiTest, GreyPixlWritesAColourCode) {
    enter_grey();
    call("pixl", {10.0, 10.0, 2.0});
    EXPECT_EQ(number("tstpixel", {10.0, 10.0}), 2);
    EXPECT_EQ(grey_pixel(mem(), 9, 9), 2);
    // 9 is not a colour code, so the pixel keeps its 2.
    call("pixl", {10.0, 10.0, 9.0});
    EXPECT_EQ(number("tstpixel", {10.0, 10.0}), 2);
    call("pixl", {0.0, 0.0, 4.0, 9.0});  // the page is not used in grey mode
    EXPECT_EQ(grey_pixel(mem(), 127, 63), 4);
}

// Unlike pixl, ligne clamps its coordinates to 1..128 and 1..64 instead of wrapping them.
TEST_F(ScriptApiTest, GreyLigneDrawsLinesAndClampsAtTheEdges) {
    enter_grey();
    call("ligne", {1.0, 1.0, 128.0, 64.0, 4.0});
    EXPECT_EQ(grey_pixel(mem(), 0, 0), 4);
    EXPECT_EQ(grey_pixel(mem(), 127, 63), 4);
    EXPECT_EQ(grey_pixel(mem(), 64, 32), 4);

    call("fill", {0.0});
    // Both ends clamp to column 128, so the line shrinks to the single pixel (127, 0), index 127
    // of the picture.
    call("ligne", {200.0, 1.0, 300.0, 1.0, 4.0});
    std::vector<int> picture = grey_picture(mem());
    EXPECT_EQ(picture[127], 4);
    EXPECT_EQ(std::count(picture.begin(), picture.end(), 4), 1);

    // The near edge clamps as the far one does: 0 and below become column or row 1.
    call("fill", {0.0});
    // -50 and the table, which counts as 0, both clamp to column 1, and row 0 to row 1. What
    // remains is a vertical line of 10 pixels.
    call("ligne", {-50.0, 0.0, Table{}, 10.0, 4.0});
    picture = grey_picture(mem());
    for (int y = 0; y < 10; ++y) EXPECT_EQ(grey_pixel(mem(), 0, y), 4);
    EXPECT_EQ(std::count(picture.begin(), picture.end(), 4), 10);

    // With four arguments the colour is 0: a white line.
    call("fill", {4.0});
    call("ligne", {1.0, 5.0, 128.0, 5.0});
    for (int x = 0; x < 128; ++x) EXPECT_EQ(grey_pixel(mem(), x, 4), 0);
}

// The colour reaches a horizontal line's row run as a signed word: 128..255 (and the
// negative numbers, whose low byte they are) invert it; a sloped line draws nothing.
TEST_F(ScriptApiTest, GreyHorizontalLigneInvertsForColoursFrom128) {
    enter_grey();
    for (double colour : {200.0, 128.0, 255.0, -1.0}) {
        // Each colour needs a fresh fill, because inverting the same run again would undo it.
        // Inversion flips the bit in all three planes, whose weights add up to 4, so code 1
        // becomes 3.
        call("fill", {1.0});
        call("ligne", {1.0, 5.0, 16.0, 5.0, colour});
        for (int x = 0; x < 16; ++x) EXPECT_EQ(grey_pixel(mem(), x, 4), 3) << colour << " " << x;
        EXPECT_EQ(grey_pixel(mem(), 16, 4), 1) << colour;
        call("ligne", {1.0, 1.0, 16.0, 9.0, colour});
        EXPECT_EQ(grey_pixel(mem(), 0, 0), 1) << colour;
    }
}

// The fifth argument is the border colour and the sixth the fill. The two corners may come in
// either order and are clamped as for a line.
TEST_F(ScriptApiTest, GreyLigneWithSixArgumentsDrawsABoxWithABorder) {
    enter_grey();
    struct Case {
        std::vector<Value> args;
        int border, inside;
    };
    const Case cases[] = {
        {{1.0, 1.0, 10.0, 10.0, 4.0, 1.0}, 4, 1},
        {{10.0, 10.0, 1.0, 1.0, 4.0, 1.0}, 4, 1},
        {{1.0, 1.0, 10.0, 10.0, 2.0, 2.0}, 2, 2},
        {{-5.0, 0.0, 10.0, 10.0, 4.0, 1.0}, 4, 1},
    };
    for (const Case& c : cases) {
        call("fill", {0.0});
        call("ligne", c.args);
        // Looks two pixels past the box, which covers 0 to 9, to catch drawing outside it.
        for (int y = 0; y < 12; ++y) {
            for (int x = 0; x < 12; ++x) {
                bool on_border = x <= 9 && y <= 9 && (x == 0 || y == 0 || x == 9 || y == 9);
                bool inside = x > 0 && x < 9 && y > 0 && y < 9;
                int expected = on_border ? c.border : inside ? c.inside : 0;
                EXPECT_EQ(grey_pixel(mem(), x, y), expected) << x << "," << y;
            }
        }
    }
    // An inverting border inverts each corner twice, so the corners keep the fill.
    call("fill", {0.0});
    call("ligne", {3.0, 3.0, 20.0, 12.0, 5.0, 0.0});
    EXPECT_EQ(grey_pixel(mem(), 2, 2), 0);
    // Points away from the corners, on the top and left sides, are inverted once: 0 becomes 4.
    EXPECT_EQ(grey_pixel(mem(), 10, 2), 4);
    EXPECT_EQ(grey_pixel(mem(), 2, 7), 4);
}

TEST_F(ScriptApiTest, MonoLigneTakesItsFifthArgumentAsThePage) {
    call("ligne", {1.0, 1.0, 128.0, 1.0, 2.0});
    for (int x = 0; x < 128; ++x) EXPECT_EQ(mono_pixel(mem(), 2, x, 0), 1);
    EXPECT_TRUE(page_blank(mem(), 0));

    // With six arguments mono mode draws on page 0; neither 3 nor 4 is taken as a page.
    call("ligne", {1.0, 2.0, 128.0, 2.0, 3.0, 4.0});
    for (int x = 0; x < 128; ++x) EXPECT_EQ(mono_pixel(mem(), 0, x, 1), 1);
    EXPECT_TRUE(page_blank(mem(), 3));
    EXPECT_TRUE(page_blank(mem(), 4));

    for (double page : {7.0, 128.0, 255.0, -1.0}) {
        call("ligne", {1.0, 5.0, 128.0, 60.0, page});
    }
    EXPECT_EQ(number("tstpixel", {64.0, 30.0}), 0);
    EXPECT_TRUE(page_blank(mem(), 6));
}

// In mono mode, with no argument or two, or with the unknown colour 6, fill leaves the picture as
// it was.
TEST_F(ScriptApiTest, FillActsInGreyModeWithOneArgumentOnly) {
    call("fill", {4.0});
    for (int page = 0; page < devlib::PAGE_COUNT; ++page) EXPECT_TRUE(page_blank(mem(), page));
    enter_grey();
    call("fill", {4.0, 1.0});
    call("fill", {});
    EXPECT_EQ(grey_pixel(mem(), 50, 50), 0);
    call("fill", {3.0});
    std::vector<int> picture = grey_picture(mem());
    EXPECT_EQ(std::count(picture.begin(), picture.end(), 3), 128 * 64);
    call("fill", {6.0});
    EXPECT_EQ(grey_pixel(mem(), 50, 50), 3);
}

// With one argument in grey mode, a false value saves the back picture and a true one restores it.
TEST_F(ScriptApiTest, GreyCopypageSavesAndRestoresTheBackPicture) {
    enter_grey();
    call("ligne", {1.0, 1.0, 40.0, 30.0, 3.0, 2.0});
    std::vector<int> saved = grey_picture(mem());
    call("copypage", {false});
    call("fill", {4.0});
    call("copypage", {true});
    EXPECT_EQ(grey_picture(mem()), saved);
    // Spoils the picture a second time to show that a restore does not use up the saved copy.
    call("fill", {1.0});
    call("copypage", {0.0});  // 0 is true: restore
    EXPECT_EQ(grey_picture(mem()), saved);
    call("fill", {1.0});
    call("copypage", {1.0, 0.0});  // two arguments do nothing in grey mode
    // This pixel lies outside the box and is 0 in the saved picture, so a restore would show here.
    EXPECT_EQ(grey_pixel(mem(), 100, 50), 1);
}

// In mono mode the arguments are source and destination page.
TEST_F(ScriptApiTest, MonoCopypageCopiesScreenPages) {
    call("pixl", {3.0, 4.0, 1.0, 2.0});
    call("copypage", {2.0, 0.0});
    EXPECT_EQ(mono_pixel(mem(), 0, 2, 3), 1);
    EXPECT_EQ(page_bytes(mem(), 0), page_bytes(mem(), 2));
    // Page 7 is refused as source and as destination, and a single argument copies nothing.
    call("copypage", {7.0, 1.0});
    call("copypage", {2.0, 7.0});
    call("copypage", {2.0});
    EXPECT_TRUE(page_blank(mem(), 1));
}

// In Lua only nil and false are false, so 0 and the empty string both ask for grey mode, where
// mode.mono is 0.
TEST_F(ScriptApiTest, SetcolorSwitchesModesByLuaTruth) {
    call("setcolor", {0.0});
    EXPECT_EQ(mode.mono, 0);
    call("pixl", {1.0, 1.0, 4.0});
    call("setcolor", {S("")});
    EXPECT_EQ(grey_pixel(mem(), 0, 0), 4);  // asking for grey again changes nothing
    call("setcolor", {true, true});
    call("setcolor", {});
    EXPECT_EQ(mode.mono, 0);
    // An explicit nil counts as one false argument and switches to mono, while the call with no
    // argument above changed nothing.
    call("setcolor", {Nil{}});
    EXPECT_EQ(mode.mono, 1);
    call("setcolor", {true});
    call("setcolor", {false});
    EXPECT_EQ(mode.mono, 1);
}

}  // namespace
}  // namespace scriptapi::testing
