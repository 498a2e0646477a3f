// inputnum with scripted keys, and wait.
#include <vector>

#include "api_fixture.h"
#include "devlib/keys.h"
#include "devlib/screen_map.h"
#include "platform/memory/device_map.h"
#include "scriptapi/number_entry.h"

namespace scriptapi::testing {
namespace {

using S = std::string;

constexpr uint64_t MS = 1'000'000;
// Longer than a pass of the entry loop (two halts at the timer rate), so every press
// and every release is seen.
constexpr uint64_t PRESS_MS = 300;

enum KeyName : int { K0, K1, K2, K3, K4, K5, K6, K7, K8, K9, OK, DEL, ESC, HOLD_K5, GAP };

devlib::KeyPosition position(KeyName key) {
    switch (key) {
        case OK:
            return devlib::KEY_CONFIRM;
        case DEL:
            return devlib::KEY_DELETE;
        case ESC:
            return devlib::KEY_ESC;
        case HOLD_K5:
            return devlib::KEY_DIGITS[5];
        default:
            return devlib::KEY_DIGITS[key];
    }
}

class InputTest : public ScriptApiTest {
  protected:
    // Presses the keys one after the other, each held PRESS_MS (HOLD_K5 ten times as
    // long) with PRESS_MS between them; GAP only waits.
    void type(const std::vector<KeyName>& keys) {
        uint64_t t = machine.clock().now_ns() + PRESS_MS * MS;
        for (KeyName key : keys) {
            uint64_t held = (key == HOLD_K5 ? 10 : 1) * PRESS_MS * MS;
            if (key != GAP) {
                devlib::KeyPosition p = position(key);
                machine.keypad().schedule({t, uint8_t(p.column), uint8_t(p.row), true});
                machine.keypad().schedule({t + held, uint8_t(p.column), uint8_t(p.row), false});
            }
            t += held + PRESS_MS * MS;
        }
    }
};

TEST_F(InputTest, InputnumReturnsTheNumberTyped) {
    struct Case {
        std::vector<Value> args;
        std::vector<KeyName> keys;
        double expected;
    };
    const Case cases[] = {
        {{}, {K1, K2, K3, OK}, 123},
        {{}, {K1, K2, DEL, K5, OK}, 15},
        {{}, {K1, K2, ESC}, -1},
        {{}, {ESC}, -1},
        {{50.0}, {K6, K7, OK}, 6},
        {{50.0}, {K4, K9, OK}, 49},
        {{5.0}, {K7, OK}, 0},
        {{}, {HOLD_K5, OK}, 5},
        {{}, {K5, GAP, K5, OK}, 55},
        {{}, {DEL, K7, OK}, 7},
        {{}, {K0, K0, K7, OK}, 7},
        {{}, {K7, DEL, OK}, 0},
        {{-1.0}, {K3, OK}, 0},
        {{S("x"), 5.0}, {K3, K0, OK}, 0},
        {{}, {K9, K9, K9, K9, K9, K9, K9, K9, K9, K9, OK}, double(float(999999999))},
    };
    for (const Case& c : cases) {
        type(c.keys);
        EXPECT_EQ(number("inputnum", c.args), c.expected);
        while (!machine.keypad().timeline_done()) {
            machine.hlt();
            machine.keypad().apply_due_events();
        }
    }
}

TEST_F(InputTest, InputnumEchoesAtTheCursorAndWaitsForAHeldConfirmKey) {
    call("curseur", {2.0, 4.0});
    machine.keypad().set_key(devlib::KEY_CONFIRM.column, devlib::KEY_CONFIRM.row, true);
    uint64_t release = machine.clock().now_ns() + 200 * MS;
    machine.keypad().schedule(
        {release, uint8_t(devlib::KEY_CONFIRM.column), uint8_t(devlib::KEY_CONFIRM.row), false});
    type({GAP, K1, K2, DEL, K4, OK});
    console.clear();
    EXPECT_EQ(number("inputnum"), 14);
    EXPECT_GT(machine.clock().now_ns(), release);
    EXPECT_EQ(console, " 1  12  1  14");
    EXPECT_EQ(
        mem().read8(platform::linear(platform::BIOS_DATA_SEG, platform::BIOS_CURSOR_COLUMN_OFF)),
        5);
    EXPECT_EQ(mem().read8(platform::linear(platform::BIOS_DATA_SEG, platform::BIOS_CURSOR_ROW_OFF)),
              1);
}

TEST_F(InputTest, InputnumDoesNothingInGreyMode) {
    enter_grey();
    EXPECT_TRUE(call("inputnum").empty());
}

TEST_F(ScriptApiTest, WaitHaltsOncePerInterrupt) {
    struct Case {
        std::vector<Value> args;
        uint64_t halts;
    };
    const Case cases[] = {
        {{0.0}, 0}, {{5.0}, 5},      {{S("7")}, 7},  {{-1.0}, 65535},
        {{}, 0},    {{5.0, 5.0}, 0}, {{40000.0}, 0},
    };
    for (const Case& c : cases) {
        uint64_t before = machine.timer_interrupts() + machine.frame_interrupts();
        EXPECT_TRUE(call("wait", c.args).empty());
        EXPECT_EQ(machine.timer_interrupts() + machine.frame_interrupts() - before, c.halts);
    }
    // In grey mode the frame interrupt is among them: the same count passes sooner.
    uint64_t start = machine.clock().now_ns();
    call("wait", {100.0});
    uint64_t mono_ns = machine.clock().now_ns() - start;
    enter_grey();
    start = machine.clock().now_ns();
    call("wait", {100.0});
    EXPECT_LT(machine.clock().now_ns() - start, mono_ns);
}

// While a script waits, the timer and frame interrupts write their own bytes only: the
// grey picture's planes are left unwritten, so whoever watches the LCD sees at once that
// it is unchanged.
TEST_F(ScriptApiTest, WaitingLeavesTheGreyPlanesUnwritten) {
    enter_grey();
    call("fill", {2.0});
    const auto generations = [&] {
        std::vector<uint64_t> g;
        for (uint32_t plane = 0x1A200; plane < 0x1A200 + 6 * 1024; plane += 1024)
            g.push_back(mem().generation(plane, 1024));
        return g;
    };
    const auto before = generations();
    const uint64_t frames = machine.frame_interrupts();
    call("wait", {100.0});
    EXPECT_GT(machine.frame_interrupts(), frames);
    EXPECT_EQ(generations(), before);
}

}  // namespace
}  // namespace scriptapi::testing
