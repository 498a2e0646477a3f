#pragma once
// A machine on which DOS has loaded VALDRUNE.EXE (the file kept in place at 0x4060, the
// load module at its load segment) and its loader stub has run.

#include <gtest/gtest.h>

#include <vector>

#include "interpreter/image/image_marker.h"
#include "interpreter/image/rxe_stub.h"
#include "platform/machine/machine.h"

namespace image_test {

inline uint16_t word_at(const std::vector<uint8_t>& f, uint32_t offset) {
    return uint16_t(f[offset] | (f[offset + 1] << 8));
}

struct LoadedImage : ::testing::Test {
    std::string console;
    platform::Machine machine{[this] {
        platform::MachineSettings s;
        s.console_sink = [this](std::string_view bytes) { console.append(bytes); };
        return s;
    }()};
    const std::vector<uint8_t> file = interpreter::make_interpreter_image();
    platform::ProcessStart start;
    interpreter::RxeStub stub;
    platform::Registers code_entry;

    platform::Memory& mem() { return machine.memory(); }
    uint16_t data_segment() const { return uint16_t(start.load_segment + 0x26); }

    // What the previous program left in the two service vectors.
    static constexpr platform::FarPtr OLD_LOAD_VECTOR{0x1234, 0x5678};
    static constexpr platform::FarPtr OLD_PUSH_VECTOR{0x2345, 0x6789};

    void SetUp() override {
        machine.cpu().set_vector(0x90, OLD_LOAD_VECTOR);
        machine.cpu().set_vector(0x91, OLD_PUSH_VECTOR);
        start = *platform::exe_load(mem(), file, interpreter::RXE_BASE_SEGMENT);
        code_entry = interpreter::rxe_stub_entry(machine, start, stub);
    }
};

}  // namespace image_test
