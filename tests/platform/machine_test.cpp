/*
 * Checks the emulated machine from its parts up: memory, port bus, vector table, halting, DOS
 * calls and running programs. The memory and bus tests use bare objects, while the later ones
 * build a Machine whose console output lands in a string of the test. A native handler gets an
 * address, the address goes into the vector table, and an interrupt or a halt then calls it. The
 * last test follows one run through a failed exec, a successful one and the child's exit status.
 */
#include "platform/machine/machine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/memory/device_map.h"
#include "tests/support/temp_folder.h"

namespace platform {
namespace {

// The sink keeps the pointer and uses it without a null check, so the string must be declared
// before the Machine and outlive it.
MachineSettings quiet_settings(std::string* console) {
    MachineSettings s;
    s.console_sink = [console](std::string_view bytes) { console->append(bytes); };
    return s;
}

TEST(Memory, AddressesWrapAtOneMebibyte) {
    Memory m;
    // The word is stored low byte first: 0xEF takes the last address and 0xBE wraps to address 0.
    m.write16(0xFFFFF, 0xBEEF);
    EXPECT_EQ(m.read8(0xFFFFF), 0xEF);
    EXPECT_EQ(m.read8(0x00000), 0xBE);
    // 0xFFFF0 + 0x10 is 0x100000, one past the top, and comes back as 0.
    EXPECT_EQ(linear(0xFFFF, 0x0010), 0x00000u);
    EXPECT_EQ(FarPtr::from_linear(0x1C20A), (FarPtr{0x1C20, 0xA}));
}

TEST(Memory, FillWithZeroClearsEveryWrittenByteOfTheBlockAndNothingBeside) {
    Memory m;
    // Bytes in the first and last piece, on a piece boundary and in a piece between.
    const uint32_t start = 0x20003, count = 3 * 4096 + 100;
    // start + 4092 is 0x20FFF and start + 4093 is 0x21000, the two sides of a 4096-byte boundary.
    // The first and last addresses listed lie just outside the fill and must keep their 0x5A.
    for (uint32_t a : {start - 1, start, start + 4092, start + 4093, start + 9000,
                       start + count - 1, start + count})
        m.write8(a, 0x5A);
    m.fill(start, count, 0);
    for (uint32_t a = start; a < start + count; ++a) ASSERT_EQ(m.read8(a), 0) << a;
    EXPECT_EQ(m.read8(start - 1), 0x5A);
    EXPECT_EQ(m.read8(start + count), 0x5A);
}

// A block across the top of memory lies in its last and first pages: a write to either
// end moves its generation, whichever path wrote it, and a write to a page beside does not.
TEST(Memory, GenerationOfABlockAcrossTheTopMovesWithEveryWriteIntoIt) {
    constexpr uint32_t START = 0xFFF00, COUNT = 0x300;  // to 0x001FF
    static constexpr uint8_t BYTES[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    struct Case {
        const char* what;
        void (*write)(Memory&);
        bool moves;
    };
    // The rows that must not move the generation stop right at the edge: 0xFFDFF is the byte below
    // 0xFFE00, the fill starts at 0x200, and the ranged pointer covers 0xF0000 to 0xFFDFF.
    const Case cases[] = {
        {"first byte", [](Memory& m) { m.write8(START, 1); }, true},
        {"last byte, past the top", [](Memory& m) { m.write8(0x1FF, 1); }, true},
        {"block across the top", [](Memory& m) { m.write_block(0xFFFFC, BYTES); }, true},
        {"fill across the top", [](Memory& m) { m.fill(0xFFFFE, 4, 9); }, true},
        {"copy across the top", [](Memory& m) { m.copy(0xFFFFE, 0x5000, 4); }, true},
        {"ranged pointer at the end", [](Memory& m) { m.writable(0x100, 0x100)[0] = 1; }, true},
        {"page below", [](Memory& m) { m.write8(0xFFDFF, 1); }, false},
        {"page above", [](Memory& m) { m.fill(0x200, 0x1000, 9); }, false},
        {"ranged pointer beside", [](Memory& m) { m.writable(0xF0000, 0xFE00)[0] = 1; }, false},
    };
    for (const Case& c : cases) {
        Memory m;
        const uint64_t before = m.generation(START, COUNT);
        c.write(m);
        EXPECT_EQ(m.generation(START, COUNT) != before, c.moves) << c.what;
    }
}

TEST(PortBus, PortsAnswerInAnyPageAndUnmappedOnesFloatHigh) {
    struct Echo : PortDevice {
        uint8_t value;
        explicit Echo(uint8_t v) : value(v) {}
        uint8_t in8(uint16_t) override { return value; }
        void out8(uint16_t, uint8_t v) override { value = v; }
    } low(0x11), high(0x22);
    PortBus bus;
    bus.map(&low, 0x00FF, 0x0100);  // across two pages
    bus.map(&high, 0xFFFF, 0xFFFF);
    EXPECT_EQ(bus.in8(0x00FF), 0x11);
    EXPECT_EQ(bus.in8(0x0100), 0x11);
    EXPECT_EQ(bus.in8(0xFFFF), 0x22);
    EXPECT_EQ(bus.in8(0x0101), 0xFF);
    EXPECT_EQ(bus.in16(0x8000), 0xFFFF);
    bus.out8(0x0100, 0x33);
    EXPECT_EQ(low.value, 0x33);
    // Unmapping goes by device: both of its ports float again, and the other device keeps
    // answering.
    bus.unmap(&low);
    EXPECT_EQ(bus.in8(0x00FF), 0xFF);
    EXPECT_EQ(bus.in8(0x0100), 0xFF);
    EXPECT_EQ(bus.in8(0xFFFF), 0x22);
}

TEST(Cpu, VectorsLiveInTheTableBytes) {
    std::string console;
    Machine m(quiet_settings(&console));
    int calls = 0;
    NativeHandle h = m.cpu().install_native([&](Registers&) { ++calls; });
    // Vector 0x60 is the four bytes at 0x180. Writing them as plain memory, not through
    // set_vector, shows that interrupts are dispatched from the table bytes themselves.
    m.memory().write32(4 * 0x60, h.address().to_dword());
    Registers r;
    m.interrupt(0x60, r);
    EXPECT_EQ(calls, 1);
    h.reset();
    m.interrupt(0x60, r);  // the address holds nothing now: a bare IRET
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(m.cpu().stray_calls(), 1u);
}

TEST(Machine, HaltEndsAtTheNextTimerTickUntilAFrameHandlerIsInstalled) {
    std::string console;
    Machine m(quiet_settings(&console));
    for (int i = 0; i < 10; ++i) m.hlt();
    EXPECT_EQ(m.timer_interrupts(), 10u);
    EXPECT_EQ(m.frame_interrupts(), 0u);

    int frames = 0;
    NativeHandle h = m.cpu().install_native([&](Registers&) { ++frames; });
    m.cpu().set_vector(m.bios().frame_vector(), h.address());
    for (int i = 0; i < 10; ++i) m.hlt();
    EXPECT_GT(frames, 0);
    // Each halt ends at one interrupt of either kind, so the 10 earlier ticks and the 10 halts
    // here sum to 20 however they split.
    EXPECT_EQ(m.timer_interrupts() + m.frame_interrupts(), 20u);
}

TEST(Dos, PrintStringStopsAtDollarAndMovesTheCursor) {
    std::string console;
    Machine m(quiet_settings(&console));
    const char text[] = "AB$CD";
    // Five bytes leave out the literal's closing NUL, and CD would show up on the console if
    // printing ran past the dollar.
    m.memory().write_block(0x20000, std::span(reinterpret_cast<const uint8_t*>(text), 5));
    Registers r;
    r.ax = 0x0900;
    r.ds = 0x2000;
    r.dx = 0;
    m.interrupt(VECTOR_DOS, r);
    EXPECT_EQ(console, "AB");
    EXPECT_EQ(m.memory().read8(linear(BIOS_DATA_SEG, BIOS_CURSOR_COLUMN_OFF)), 2);
    // The glyph of "A" is on the top row of page 0: its first row byte at offset 64*15+63.
    EXPECT_EQ(m.memory().read8(0x1A200 + 64 * 15 + 63),
              m.memory().read8(linear(SYSTEM_FONT_SEG, 8 * 'A')));
}

struct Child : Program {
    std::string name() const override { return "child"; }
    int main(Machine& m, const std::vector<std::string>&) override { m.dos().exit(7); }
};

// The exec error leaves through a pointer because run() yields only the child's status.
struct Parent : Program {
    int* exec_error;
    explicit Parent(int* e) : exec_error(e) {}
    std::string name() const override { return "parent"; }
    int main(Machine& m, const std::vector<std::string>&) override {
        *exec_error = m.dos().exec("X:\\MISSING.EXE", {"X:\\MISSING.EXE"});
        m.dos().exec("X:\\child.exe", {"X:\\CHILD.EXE"});
        return 99;  // not reached: exec replaced the program
    }
};

TEST(Machine, ExecReplacesTheProgramAndExitGivesTheStatus) {
    test_support::TempFolder folder;
    const auto dir = folder.path;
    // The temporary stream closes at the end of the statement, so the five bytes the format check
    // wants are on disk before exec looks for them. The name is in capitals while Parent asks for
    // child.exe, so the lookup must ignore case.
    std::ofstream(dir / "CHILD.EXE") << "CHILD";
    std::string console;
    MachineSettings s = quiet_settings(&console);
    s.drives['X'] = dir;
    Machine m(s);
    m.add_format({"child", [](std::span<const uint8_t> f) { return f.size() == 5 && f[0] == 'C'; },
                  [] { return std::make_unique<Child>(); }});
    int exec_error = 0;
    EXPECT_EQ(m.run(std::make_unique<Parent>(&exec_error), {"X:\\PARENT.EXE"}), 7);
    EXPECT_EQ(exec_error, ENOENT);
}

}  // namespace
}  // namespace platform
