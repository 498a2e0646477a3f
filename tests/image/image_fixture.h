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
    // The whole address space as DOS left it, before the stub ran.
    std::vector<uint8_t> memory_before_stub;

    platform::Memory& mem() { return machine.memory(); }
    uint16_t data_segment() const { return uint16_t(start.load_segment + 0x26); }

    // What the previous program left in the two service vectors.
    static constexpr platform::FarPtr OLD_LOAD_VECTOR{0x1234, 0x5678};
    static constexpr platform::FarPtr OLD_PUSH_VECTOR{0x2345, 0x6789};

    void SetUp() override {
        machine.cpu().set_vector(0x90, OLD_LOAD_VECTOR);
        machine.cpu().set_vector(0x91, OLD_PUSH_VECTOR);
        start = *platform::exe_load(mem(), file, interpreter::RXE_BASE_SEGMENT);
        memory_before_stub.assign(mem().all().begin(), mem().all().end());
        code_entry = interpreter::rxe_stub_entry(machine, start, stub);
    }
};

// Every register holds a value of its own, so a change to the wrong one shows.
inline platform::Registers distinct_registers() {
    platform::Registers r;
    r.ax = 0x1111, r.bx = 0x2222, r.cx = 0x3333, r.dx = 0x4444;
    r.si = 0x5555, r.di = 0x6666, r.bp = 0x7777, r.ds = 0x8888, r.es = 0x9999;
    r.flags = 0x0ED7, r.ss = 0x0700, r.sp = 0x0200;
    return r;
}

// Where the service tests put INT n and its code byte.
constexpr platform::FarPtr SITE{0x0600, 0x0100};

inline void write_site(platform::Memory& memory, uint8_t n, uint8_t c) {
    memory.write8(SITE.linear(), 0xCD);
    memory.write8(SITE.linear() + 1, n);
    memory.write8(SITE.linear() + 2, c);
}

// Runs INT n followed by code byte c at SITE, natively.
inline platform::Registers run_site(LoadedImage& t, uint8_t n, uint8_t c,
                                    platform::Registers r = distinct_registers()) {
    write_site(t.mem(), n, c);
    EXPECT_TRUE(t.machine.cpu().execute_int(SITE, r));
    return r;
}

}  // namespace image_test
