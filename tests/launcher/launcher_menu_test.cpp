// The menu: which names it offers, how keys scroll and choose, and the ways out.

#include <cstring>

#include "devlib/screen_map.h"
#include "platform/memory/device_map.h"
#include "tests/launcher/launcher_fixture.h"

namespace launcher_test {
namespace {

using devlib::KEY_DIGITS;
using devlib::KEY_ESC;
using devlib::KEY_LIST_DOWN;
using devlib::KEY_LIST_UP;

struct LauncherMenu : LauncherFixture {
    std::vector<std::string> listed;

    void put_scripts(std::initializer_list<const char*> names) {
        uint8_t fill = 1;
        for (const char* name : names) ASSERT_EQ(store.put(1, name, data(40, fill++)), STORE_OK);
    }
    // Keeps the names the running launcher put into its lookup table.
    void watch_listing() {
        keys.step = [this](platform::Machine&) {
            if (const LauncherState* s = launcher_state()) {
                listed.clear();
                for (int i = 0; i < s->name_count; ++i)
                    listed.emplace_back(s->lookup_names[size_t(i)].data());
            }
        };
    }
    // The front-plane bytes of menu line i's name cell (rows 9 + 7i .. +4, columns 24..71),
    // clear of the scroll arrow.
    std::vector<uint8_t> name_cell_pixels(int line) {
        std::vector<uint8_t> bytes;
        for (int y = 9 + 7 * line; y < 9 + 7 * line + 5; ++y)
            for (int x = 24; x < 72; x += 8)
                bytes.push_back(
                    mem().read8(devlib::FRONT_PLANE0 + uint32_t(1023 - 16 * y - x / 8)));
        return bytes;
    }
    uint32_t chunk_linear() {
        return platform::linear(block_word(devlib::LAUNCH_CHUNK_SEGMENT_OFF),
                                block_word(devlib::LAUNCH_CHUNK_OFFSET_OFF));
    }
};

TEST_F(LauncherMenu, ListsTheNamesWithAnUpperCaseLFollowedByC) {
    put_scripts({"MYLCGAME", "LCX", "ABCDEFLC", "mylcgame", "myLCgame", "NOPAIR", "LxC", "lC"});
    watch_listing();
    hold(KEY_ESC);
    EXPECT_EQ(run_launcher(), 0);
    // In store order, which is name order.
    EXPECT_EQ(listed, (std::vector<std::string>{"ABCDEFLC", "LCX", "MYLCGAME", "myLCgame"}));
}

TEST_F(LauncherMenu, ANameWithSmallLettersIsDrawnInCapitalsAndLookedUpAsStored) {
    put_scripts({"MYLCGAME", "myLCgame"});
    std::vector<uint8_t> line0, line1;
    keys.step = [&](platform::Machine&) {
        if (launcher_state() && launcher_state()->mode.mono == 0) {
            line0 = name_cell_pixels(0);
            line1 = name_cell_pixels(1);
        }
    };
    hold(KEY_DIGITS[2]);
    EXPECT_EQ(run_launcher(), 0);
    EXPECT_EQ(line0, line1);
    EXPECT_NE(line0, std::vector<uint8_t>(line0.size(), 0));
    ASSERT_TRUE(interpreter.ran);
    EXPECT_EQ(chunk_linear(), entry_address(1, "myLCgame") + 21);
}

TEST_F(LauncherMenu, EscEndsWithStatus0InMonoMode) {
    hold(KEY_ESC);
    EXPECT_EQ(run_launcher(), 0);
    EXPECT_FALSE(interpreter.ran);
    EXPECT_EQ(console, "");
    EXPECT_EQ(machine.lcd().shown_address(), devlib::SCREEN_LINEAR);
    EXPECT_FALSE(machine.frame_handler_installed());
}

// The first mode switch reads the contrast one level below what the byte holds; the
// launcher comes back to the level the byte held, by Esc or by a hand-off, so launch
// after launch leaves it where the user set it (an odd byte is kept one lower, as any
// setting of a level writes it).
TEST_F(LauncherMenu, EveryWayOutLeavesTheContrastItFound) {
    put_scripts({"ALC"});
    const uint32_t contrast =
        platform::linear(platform::BIOS_DATA_SEG, platform::BIOS_CONTRAST_OFF);
    struct Case {
        uint8_t found, left;
    };
    const Case cases[] = {{0x28, 0x28}, {0x10, 0x10}, {0x3E, 0x3E}, {0x29, 0x28}};
    for (const Case& c : cases) {
        for (const devlib::KeyPosition way_out : {KEY_ESC, KEY_DIGITS[1]}) {
            SCOPED_TRACE(::testing::Message()
                         << std::hex << int(c.found) << " key column " << int(way_out.column));
            mem().write8(contrast, c.found);
            for (int launch = 0; launch < 3; ++launch) {
                hold(way_out);
                EXPECT_EQ(run_launcher(), 0);
                hold(way_out, false);
                EXPECT_EQ(mem().read8(contrast), c.left) << "launch " << launch;
            }
        }
    }
}

TEST_F(LauncherMenu, DigitKeysOneAndSixTogetherChooseLineOne) {
    put_scripts({"ALC", "BLC", "CLC", "DLC", "ELC", "FLC"});
    hold(KEY_DIGITS[1]);
    hold(KEY_DIGITS[6]);
    EXPECT_EQ(run_launcher(), 0);
    EXPECT_EQ(chunk_linear(), entry_address(1, "ALC") + 21);
}

TEST_F(LauncherMenu, ListUpAtTheTopIsSkippedSoUpAndDownTogetherScrollDown) {
    put_scripts({"ALC", "BLC", "CLC"});
    keys.step = [&](platform::Machine&) {
        const LauncherState* s = launcher_state();
        if (!s) return;
        const bool scrolled = s->menu_top == 1;
        hold(KEY_LIST_UP, !scrolled);
        hold(KEY_LIST_DOWN, !scrolled);
        hold(KEY_DIGITS[1], scrolled);
    };
    EXPECT_EQ(run_launcher(), 0);
    EXPECT_EQ(chunk_linear(), entry_address(1, "BLC") + 21);
}

TEST_F(LauncherMenu, ScrollingPastTheLastNameAndChoosingAnEmptyLineIsNotFound) {
    put_scripts({"ALC", "BLC", "CLC"});
    int redraws = 0;
    uint8_t last_top = 0;
    uint64_t message_ns = 0;
    uint64_t previous_ns = 0;
    keys.step = [&](platform::Machine& m) {
        if (const LauncherState* s = launcher_state()) {
            if (s->menu_top != last_top) {
                ++redraws;
                last_top = s->menu_top;
            }
            hold(KEY_LIST_DOWN, s->menu_top < 5);
            hold(KEY_DIGITS[1], s->menu_top == 5);
        }
        // The message comes after the last halt and before the busy wait reports its time.
        if (message_ns == 0 && console.find("Exit") != std::string::npos) message_ns = previous_ns;
        previous_ns = m.clock().now_ns();
    };
    EXPECT_EQ(run_launcher(), 1);
    EXPECT_EQ(redraws, 5);  // one line per pass while the key is held
    EXPECT_EQ(console, " not found. Exit");
    EXPECT_FALSE(interpreter.ran);
    // The busy wait counts 200,001 steps of virtual time before the exit.
    EXPECT_EQ(machine.clock().now_ns() - message_ns, 200'001ull * 4'000);
    // Only the save slots were added to the store.
    EXPECT_EQ(store.list(1).size(), 3u + 1 + 3);
}

TEST_F(LauncherMenu, ListDownStopsAtFifty) {
    keys.step = [&](platform::Machine&) {
        if (const LauncherState* s = launcher_state()) {
            EXPECT_LE(s->menu_top, 50);
            hold(KEY_LIST_DOWN);
            if (s->menu_top == 50 && machine.clock().now_ns() > 30'000'000'000) hold(KEY_ESC);
        }
    };
    EXPECT_EQ(run_launcher(), 0);
}

TEST_F(LauncherMenu, TheMenuIsDrawnAtItsRowsAndColumns) {
    // Line labels at column 2, rows 9 + 7i; the title at (5, 2); the footer at row 55;
    // the arrow at column 119 from row 16; full-width mid-grey lines at rows 0 and 8.
    std::vector<uint8_t> front(3 * 1024);
    keys.step = [&](platform::Machine& m) {
        if (launcher_state() && launcher_state()->mode.mono == 0 &&
            m.clock().now_ns() > 2'500'000'000) {
            for (int k = 0; k < 3; ++k)
                m.memory().read_block(devlib::front_plane(k),
                                      std::span(front).subspan(size_t(k) * 1024, 1024));
            hold(KEY_ESC);
        }
    };
    EXPECT_EQ(run_launcher(), 0);
    const auto pixel = [&](int x, int y) {
        const uint32_t at = uint32_t(1023 - 16 * y - x / 8);
        const uint8_t mask = uint8_t(0x80 >> (x & 7));
        return ((front[at] & mask) ? 1 : 0) + ((front[1024 + at] & mask) ? 2 : 0) +
               ((front[2048 + at] & mask) ? 1 : 0);
    };
    EXPECT_EQ(pixel(0, 0) + pixel(1, 0), 4);  // mid grey: codes 2 on both phases
    EXPECT_EQ(pixel(0, 8) + pixel(1, 8), 4);
    EXPECT_EQ(pixel(0, 1), 0);
    EXPECT_EQ(pixel(2, 9 + 0), 0);  // "1": rows 26222, top row 0010 -> (4, 9) set
    EXPECT_EQ(pixel(4, 9), 4);
    EXPECT_EQ(pixel(2, 44), 0);  // "6": rows 68E96, top row 0110 -> (3, 44), (4, 44)
    EXPECT_EQ(pixel(3, 44), 4);
    EXPECT_EQ(pixel(4, 44), 4);
    EXPECT_EQ(pixel(5, 44), 0);
    EXPECT_EQ(pixel(5 + 0, 2), 4);     // "N" top row 1001
    EXPECT_EQ(pixel(119 + 3, 16), 4);  // arrow head 0x18: columns 3 and 4
    EXPECT_EQ(pixel(119 + 2, 16), 0);
    EXPECT_EQ(pixel(119 + 3, 47), 4);
    EXPECT_EQ(pixel(119 + 3, 48), 0);
    EXPECT_EQ(pixel(2, 55), 4);  // "E" of the footer: F8E8F, top row 1111
}

}  // namespace
}  // namespace launcher_test
