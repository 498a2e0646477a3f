#pragma once
// A machine in grey mode (mono flag 0) with helpers to look at the back planes pixel by
// pixel and to see which bytes of screen memory a call changed.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "devlib/device.h"
#include "devlib/screen_map.h"
#include "platform/machine/machine.h"

namespace devlib::testing {

struct Bits {
    int p0, p1, p2;
    bool operator==(const Bits&) const = default;
    int code() const { return p0 + 2 * p1 + p2; }
};
inline std::ostream& operator<<(std::ostream& os, const Bits& b) {
    return os << "{" << b.p0 << "," << b.p1 << "," << b.p2 << "}";
}

inline platform::MachineSettings quiet_settings() {
    platform::MachineSettings s;
    s.console_sink = [](std::string_view) {};
    return s;
}

// Screen memory and the bytes either side of it, where a stray write would land.
constexpr uint32_t WATCHED_START = SCREEN_LINEAR - 0x400;
constexpr uint32_t WATCHED_BYTES = PAGE_COUNT * PAGE_BYTES + 0x800;

class DrawingTest : public ::testing::Test {
  protected:
    DrawingTest() { mode.mono = 0; }

    platform::Memory& mem() { return machine.memory(); }

    uint8_t plane_byte(int k, uint32_t offset) { return mem().read8(back_plane(k) + offset); }
    void set_plane_byte(int k, uint32_t offset, uint8_t v) {
        mem().write8(back_plane(k) + offset, v);
    }

    Bits bits(int x, int y) {
        uint32_t off = uint32_t(1023 - 16 * y - x / 8);
        uint8_t m = uint8_t(0x80 >> (x & 7));
        return {(plane_byte(0, off) & m) != 0, (plane_byte(1, off) & m) != 0,
                (plane_byte(2, off) & m) != 0};
    }
    void set_bits(int x, int y, Bits b) {
        uint32_t off = uint32_t(1023 - 16 * y - x / 8);
        uint8_t m = uint8_t(0x80 >> (x & 7));
        int values[3] = {b.p0, b.p1, b.p2};
        for (int k = 0; k < 3; ++k) {
            uint8_t v = plane_byte(k, off);
            set_plane_byte(k, off, values[k] ? uint8_t(v | m) : uint8_t(v & ~m));
        }
    }

    // Fills all of screen memory and its surroundings with bytes from a fixed seed, so a
    // routine's untouched bits are not all zero.
    void scramble(uint32_t seed = 1) {
        std::mt19937 rng(seed);
        for (uint32_t i = 0; i < WATCHED_BYTES; ++i)
            mem().write8(WATCHED_START + i, uint8_t(rng()));
    }

    std::vector<uint8_t> snapshot() {
        std::vector<uint8_t> v(WATCHED_BYTES);
        mem().read_block(WATCHED_START, v);
        return v;
    }

    // The three planes as a picture of Bits, [y][x].
    std::vector<std::vector<Bits>> picture() {
        std::vector<std::vector<Bits>> p(64, std::vector<Bits>(128));
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 128; ++x) p[y][x] = bits(x, y);
        return p;
    }

    // Every watched byte outside the three back planes is as it was.
    void expect_outside_back_planes_unchanged(const std::vector<uint8_t>& before) {
        std::vector<uint8_t> now = snapshot();
        for (uint32_t i = 0; i < WATCHED_BYTES; ++i) {
            uint32_t a = WATCHED_START + i;
            bool in_back = false;
            for (int k = 0; k < 3; ++k)
                in_back |= a >= back_plane(k) && a < back_plane(k) + PAGE_BYTES;
            if (!in_back) {
                ASSERT_EQ(now[i], before[i]) << "byte at " << std::hex << a;
            }
        }
    }

    // Screen memory after `draw` ran on a second machine that starts from a copy of this
    // one's screen memory: what a call here must leave.
    template <typename Draw>
    std::vector<uint8_t> drawn_on_copy(Draw draw) {
        platform::Machine other(quiet_settings());
        ModeState other_mode;
        other_mode.mono = 0;
        Device other_device{other, other_mode};
        other.memory().write_block(WATCHED_START, snapshot());
        draw(other_device);
        std::vector<uint8_t> v(WATCHED_BYTES);
        other.memory().read_block(WATCHED_START, v);
        return v;
    }

    platform::Machine machine{quiet_settings()};
    ModeState mode;
    Device d{machine, mode};
};

}  // namespace devlib::testing

namespace devlib::testing {

// The dither table: the bits of a code 0..4 on an odd or even pixel in phase A; phase B
// exchanges odd and even.
inline Bits phase_a(int code, int x, int y) {
    static const Bits ODD[5] = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {1, 1, 0}, {1, 1, 1}};
    static const Bits EVEN[5] = {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}, {0, 1, 1}, {1, 1, 1}};
    bool odd = (x & 1) != (y & 1);
    return odd ? ODD[code] : EVEN[code];
}
inline Bits phase_b(int code, int x, int y) {
    return phase_a(code, x + 1, y);
}
inline Bits inverted(Bits b) {
    return {!b.p0, !b.p1, !b.p2};
}

}  // namespace devlib::testing
