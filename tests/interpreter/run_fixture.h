#pragma once
// The interpreter started on a machine the way the launcher leaves it: the work file in
// place, a compiled chunk in store memory and the LaunchBlock in screen page 1.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "host_fixture.h"
#include "interpreter/main/interpreter.h"
#include "lua_chunks.h"
#include "platform/memory/device_map.h"

namespace interpreter::testing {

// Where the fixture's store keeps the script's data: an entry start + 21.
constexpr uint32_t CHUNK_LINEAR = 0x30000 + 21;

class InterpreterRun : public ::testing::Test {
  protected:
    void SetUp() override {
        place_work_file(memory());
        // The muted vectors get distinct contents, so a restore into the wrong vector shows.
        for (uint8_t n : SILENCED_VECTORS) memory().write32(4u * n, 0x70000000u + n);
        machine.bios().push_keystroke(0x1C0D);
        for (int n = 0; n < 256; ++n) vectors_before[size_t(n)] = memory().read32(4u * uint32_t(n));
        contrast_byte_before = memory().read8(CONTRAST_BYTE);
        lcd_contrast_before = machine.lcd().contrast_level();
    }

    platform::Memory& memory() { return machine.memory(); }

    // The LaunchBlock for a chunk of `length` bytes at CHUNK_LINEAR, written the way the
    // launcher writes it: the page zeroed, then the fields.
    void write_launch_block(uint16_t length) {
        const uint32_t block = platform::linear(devlib::LAUNCH_BLOCK_SEG, 0);
        memory().fill(block, devlib::PAGE_BYTES, 0);
        memory().write16(block + devlib::LAUNCH_MARKER_OFF, devlib::LAUNCH_MARKER);
        memory().write16(block + devlib::LAUNCH_CHUNK_SEGMENT_OFF,
                         uint16_t((CHUNK_LINEAR >> 4) - 1));
        memory().write16(block + devlib::LAUNCH_CHUNK_OFFSET_OFF,
                         uint16_t((CHUNK_LINEAR & 0xF) + 16));
        memory().write16(block + devlib::LAUNCH_CHUNK_LENGTH_OFF, length);
    }

    void launch_bytes(const std::vector<uint8_t>& chunk) {
        memory().write_block(CHUNK_LINEAR, chunk);
        write_launch_block(uint16_t(chunk.size()));
    }
    void launch(const std::string& source) { launch_bytes(compile_chunk(source)); }

    // `new_state`: how the run makes its Lua state (default: as the device does).
    int run(lua_State* (*new_state)() = nullptr) {
        return machine.run(std::make_unique<Interpreter>(new_state), {"X:\\VALDRUNE.EXE"});
    }

    // What host_exit promises, whatever path the run took. A run started from the
    // interpreter's file leaves the two vectors its loader stub hooked.
    void expect_device_as_found(int status, std::vector<int> left_hooked = {}) {
        EXPECT_EQ(status, 0);
        EXPECT_EQ(machine.lcd().layout(), platform::LcdLayout::Mono);
        for (int n = 0; n < 256; ++n) {
            if (std::find(left_hooked.begin(), left_hooked.end(), n) != left_hooked.end()) continue;
            EXPECT_EQ(memory().read32(4u * uint32_t(n)), vectors_before[size_t(n)])
                << "vector " << n;
        }
        EXPECT_EQ(memory().read8(CONTRAST_BYTE), contrast_byte_before);
        EXPECT_EQ(machine.lcd().contrast_level(), lcd_contrast_before);
        EXPECT_TRUE(machine.bios().keyboard_buffer_empty());
    }

    platform::MachineSettings console_watched() {
        platform::MachineSettings s = capture_console(&console);
        s.console_sink = [this](std::string_view bytes) {
            console.append(bytes);
            layouts_at_console.push_back(machine.lcd().layout());
        };
        return s;
    }

    static constexpr uint32_t CONTRAST_BYTE =
        platform::linear(platform::BIOS_DATA_SEG, platform::BIOS_CONTRAST_OFF);

    // The console's text, and the LCD's layout at each write to it.
    std::string console;
    std::vector<platform::LcdLayout> layouts_at_console;
    platform::Machine machine{console_watched()};
    std::array<uint32_t, 256> vectors_before{};
    uint8_t contrast_byte_before = 0;
    int lcd_contrast_before = 0;
};

}  // namespace interpreter::testing
