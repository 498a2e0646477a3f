#pragma once
// A machine with a freshly formatted file store, and the launcher's store routines on it:
//
//     struct MyTest : StoreFixture {};
//     TEST_F(MyTest, ...) { store.put(1, "MYLCGAME", bytes); ... }

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include <string>
#include <vector>

#include "launcher/store_editor.h"
#include "platform/machine/machine.h"
#include "tests/support/temp_folder.h"

namespace store_test {

using test_support::TempFolder;

inline platform::MachineSettings quiet_settings(std::string* console) {
    platform::MachineSettings s;
    s.console_sink = [console](std::string_view bytes) { console->append(bytes); };
    s.seed = std::array<uint8_t, 3>{1, 2, 3};
    return s;
}

struct StoreFixture : ::testing::Test {
    std::string console;
    platform::Machine machine{quiet_settings(&console)};
    launcher::StoreEditor store{machine};

    launcher::StoreContext& context() { return store.context(); }
    platform::Memory& mem() { return machine.memory(); }
    uint32_t table() { return launcher::store_table_linear(context()); }
    uint32_t record_address(int k) {
        return launcher::far_to_linear(launcher::store_area_start(context(), uint8_t(k)));
    }
    void set_record_address(int k, uint32_t address) {
        const uint32_t at = table() + platform::store_record_offset(k);
        mem().write16(at, uint16_t(address));
        mem().write8(at + 2, uint8_t((address >> 16) << 4));
    }
    uint16_t count(int area) { return launcher::store_area_count(context(), uint8_t(area)); }
    // The whole store region, table included, to show that a call changed nothing.
    std::vector<uint8_t> store_bytes() {
        std::vector<uint8_t> bytes(platform::STORE_LIMIT - platform::STORE_TABLE);
        mem().read_block(platform::STORE_TABLE, bytes);
        return bytes;
    }
    std::vector<uint8_t> data(size_t n, uint8_t first = 1) {
        std::vector<uint8_t> d(n);
        for (size_t i = 0; i < n; ++i) d[i] = uint8_t(first + i);
        return d;
    }
};

}  // namespace store_test
