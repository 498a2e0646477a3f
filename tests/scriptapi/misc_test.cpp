// misc: its options, their results and its errors.
#include <vector>

#include "api_fixture.h"
#include "devlib/screen_map.h"
#include "platform/memory/device_map.h"

namespace scriptapi::testing {
namespace {

using S = std::string;

// misc "space" is the room above the heap's break, in paragraphs, less 16 bytes and the
// 4096-byte stack.
double space_from_break(lua_State* L) {
    // Rounded up, because a paragraph that is only partly used is not free: a break of 4097 gives
    // 257 paragraphs.
    const unsigned paragraphs = (ldev_heap_break(L) + 15u) / 16u;
    // The same break leaves 65536 - 16 * 258 - 4096 = 57312. The remainder keeps the result within
    // 16 bits if the subtraction goes below zero.
    return double((65536u - 16u * (paragraphs + 1) - 4096u) % 65536u);
}

TEST_F(ScriptApiTest, MiscSpaceIsTheRoomAboveTheHeapBreak) {
    number("misc", {S("space")});  // the option's name is a string of the state too
    // With no argument, or with nil as below, misc answers as it does for "space".
    double space = number("misc");
    EXPECT_EQ(number("misc", {S("space")}), space);
    EXPECT_EQ(number("misc", {Nil{}}), space);
    EXPECT_EQ(space, space_from_break(L));
    EXPECT_GT(space, 40000);

    // The global keeps the table reachable, so its 2000 slots of 6 bytes stay allocated while the
    // room is measured. The bound below is an inequality because the table's header and the
    // rounding to paragraphs can take a little more.
    lua_createtable(L, 2000, 0);  // 12000 bytes of array on the device
    lua_setglobal(L, "big");
    const double with_big = number("misc", {S("space")});
    EXPECT_EQ(with_big, space_from_break(L));
    EXPECT_LE(with_big, space - 12000);

    // Dropping the only reference frees nothing by itself. The full collection has to run before
    // the break can come down.
    lua_pushnil(L);
    lua_setglobal(L, "big");
    lua_gc(L, LUA_GCCOLLECT, 0);
    EXPECT_GE(number("misc", {S("space")}), with_big + 12000);
}

// "tostr" cuts towards zero (-7.9 gives -7) and answers "0" for a number past the signed 32-bit
// range or a missing one. Its argument passes through single precision: near 123456789 floats lie
// 8 apart, so the nearest is 123456792. -2147483520 is the float next to -2^31 and still converts.
TEST_F(ScriptApiTest, MiscAnswersPerOption) {
    struct Case {
        std::vector<Value> args;
        Value expected;
    };
    const Case cases[] = {
        {{S("numcalc")}, 100.0},
        {{S("tostr"), -7.9}, S("-7")},
        {{S("tostr"), 3000000000.0}, S("0")},
        {{S("tostr")}, S("0")},
        {{S("tostr"), S("123456789")}, S("123456792")},  // the float nearest
        {{S("tostr"), -2147483520.0}, S("-2147483520")},
        {{S("cont"), 2.0}, -1.0},
        {{S("prec"), 6.0}, -1.0},
        {{S("scrollx"), 1.0}, -1.0},
        {{S("scrolly"), 1.0}, -1.0},
        {{S("map"), S("")}, -1.0},
    };
    for (const Case& c : cases) {
        std::vector<Value> results = call("misc", c.args);
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0], c.expected) << std::get<std::string>(c.args[0]);
    }
}

TEST_F(ScriptApiTest, MiscExitEndsTheRunThroughTheHost) {
    // Without the flag, a misc that simply returned would pass, since the check in the handler
    // would not run.
    bool exited = false;
    try {
        call("misc", {S("exit")});
    } catch (const HostExit& e) {
        exited = true;
        EXPECT_EQ(e.code, 0);
    }
    EXPECT_TRUE(exited);
}

TEST_F(ScriptApiTest, MiscContStepsTheContrastThroughTheDisplayService) {
    uint8_t level = machine.lcd().contrast_level();
    call("misc", {S("cont"), 1.0});
    EXPECT_EQ(machine.lcd().contrast_level(), level + 1);
    call("misc", {S("cont"), -1.0});
    call("misc", {S("cont"), -1.0});
    EXPECT_EQ(machine.lcd().contrast_level(), level - 1);
    // A step of 3 and a missing step both leave the level where the two steps down put it, one
    // below the start.
    call("misc", {S("cont"), 3.0});
    call("misc", {S("cont")});
    EXPECT_EQ(machine.lcd().contrast_level(), level - 1);
}

TEST_F(ScriptApiTest, MiscPrecSetsTheDigitsOfNumberText) {
    struct Case {
        double digits;
        double value;
        const char* text;
    };
    const Case cases[] = {
        {3, 3.14159, "3.14"},
        {0, 3.14159, "3"},
        {10, 1.0 / 3.0, "0.3333333433"},
        {256 + 2, 3.14159, "3.1"},
    };
    // The digits count modulo 256, so 258 prints as 2 digits. Zero digits still print one. A third
    // shows single-precision error from its eighth digit on.
    for (const Case& c : cases) {
        call("misc", {S("prec"), c.digits});
        console.clear();
        call("print", {c.value});
        EXPECT_EQ(console, c.text) << c.digits;
    }
    // Large precisions are held at 25 digits, which always fit the 31-character text.
    call("misc", {S("prec"), 200.0});
    console.clear();
    call("print", {-1.17549435e-38});
    // The sign, 25 digits, the point and the four characters of the exponent make exactly 31.
    EXPECT_EQ(console, "-1.175494350822287507968737e-38");
}

TEST_F(ScriptApiTest, MiscScrollsMoveTheGreyPictureOnly) {
    // pixl counts columns and rows from 1, while the pixel readers count from 0, so this sets
    // column 1 of row 0. In mono mode the scroll must leave it there.
    call("pixl", {2.0, 1.0, 1.0});
    call("misc", {S("scrollx"), -3.0});
    EXPECT_EQ(mono_pixel(mem(), 0, 1, 0), 1);

    enter_grey();
    call("pixl", {2.0, 1.0, 4.0});
    call("pixl", {1.0, 5.0, 4.0});
    call("misc", {S("scrollx"), -3.0});
    EXPECT_EQ(grey_pixel(mem(), 126, 0), 4);  // column 1 went 3 left, round to 126
    EXPECT_EQ(grey_pixel(mem(), 125, 4), 4);
    // Column 1 of row 4 will leave on the left and come round to 126, where the fill level 0 given
    // next must replace it. The pixels already at 126 and 125 only move 3 left.
    call("pixl", {2.0, 5.0, 4.0});
    call("misc", {S("scrollx"), -3.0, 0.0});
    EXPECT_EQ(grey_pixel(mem(), 123, 0), 4);
    EXPECT_EQ(grey_pixel(mem(), 122, 4), 4);
    EXPECT_EQ(grey_pixel(mem(), 126, 4), 0);  // whitened as it came round
    // A distance of 8 moves nothing; otherwise the pixel at 123 would come round to column 3.
    call("misc", {S("scrollx"), 8.0});
    EXPECT_EQ(grey_pixel(mem(), 123, 0), 4);
    call("misc", {S("scrolly"), 2.0});
    EXPECT_EQ(grey_pixel(mem(), 123, 2), 4);
    // The three rows that leave at the top come back as rows 61 to 63 at the fill level 4. Row 62,
    // which was row 1, stands for them.
    call("misc", {S("scrolly"), -3.0, 4.0});
    for (int x = 0; x < 128; ++x) EXPECT_EQ(grey_pixel(mem(), x, 62), 4);
}

TEST_F(ScriptApiTest, MiscMapLoadsAPictureStringIntoTheBackPlanes) {
    // 3072 bytes fill three planes of 1024. In mono mode the string must not reach page 1.
    call("misc", {S("map"), S(3072, '\xFF')});
    EXPECT_EQ(mono_pixel(mem(), 1, 5, 5), 0);
    enter_grey();
    call("misc", {S("map"), S(3072, '\xFF')});
    for (int y = 0; y < 64; ++y) {
        // ASSERT stops at the first wrong pixel instead of reporting up to 8192 of them.
        for (int x = 0; x < 128; ++x) ASSERT_EQ(number("tstpixel", {x + 1.0, y + 1.0}), 4);
    }
    // A short string counts as if zero bytes followed it.
    call("misc", {S("map"), S("\xFF\xFF")});
    // The planes still hold 0xFF from the full picture, so the zeros read below prove that the
    // rest was overwritten. The last one is byte 3071, the end of the third plane.
    EXPECT_EQ(mem().read8(devlib::back_plane(0)), 0xFF);
    EXPECT_EQ(mem().read8(devlib::back_plane(0) + 1), 0xFF);
    EXPECT_EQ(mem().read8(devlib::back_plane(0) + 2), 0);
    EXPECT_EQ(mem().read8(devlib::back_plane(2) + 1023), 0);
    // A value with no text loads nothing.
    call("fill", {2.0});
    call("misc", {S("map"), Table{}});
    call("misc", {S("map")});
    // The level set by fill survives both calls.
    EXPECT_EQ(grey_pixel(mem(), 3, 3), 2);
}

TEST_F(ScriptApiTest, MiscRejectsUnknownOptions) {
    struct Case {
        std::vector<Value> args;
        const char* message;
    };
    const Case cases[] = {
        {{S("spaces")}, "(invalid option 'spaces')"},
        {{S("")}, "(invalid option '')"},
        {{12.0}, "(invalid option '12')"},
        {{Table{}}, "(string expected, got table)"},
        {{false}, "(string expected, got boolean)"},
    };
    for (const Case& c : cases) {
        // A number is turned into text and then refused as an option, whereas a table or a boolean
        // fails earlier, as a wrong type. The function's name is left out of the check here and
        // tested through a script below.
        std::string error = call_error("misc", c.args);
        EXPECT_NE(error.find("bad argument #1 to "), std::string::npos) << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
    // Called from a script, the message names the function and the calling line.
    EXPECT_EQ(run_error("g.misc('nope')"),
              "test:1: bad argument #1 to 'misc' (invalid option 'nope')");
    EXPECT_EQ(run_error("g.misc({})"),
              "test:1: bad argument #1 to 'misc' (string expected, got table)");
}

}  // namespace
}  // namespace scriptapi::testing
