// The loader stub and the two segment services as VALDRUNE.EXE holds them, run as x86
// code by an emulator on a copy of the memory DOS left, against what the machine does
// natively from the same start: registers, stack, flags and vector cells.
#include <memory>

#include "image_fixture.h"
#include "interpreter/image/rxe_stub.h"
#include "x86_emulator.h"

namespace image_test {
namespace {

using platform::FarPtr;
using platform::linear;
using platform::Registers;

constexpr FarPtr CODE_ENTRY{0x4063, 0x0016};
// The start-up's first instructions there: INT 0x90 with code byte 0, then MOV DS, AX.
constexpr FarPtr AFTER_START_UP_LOAD{0x4063, 0x0016 + 5};
constexpr uint16_t OLD_VECTOR_CELLS = 0x010C;  // two far pointers: load service, push service
constexpr uint32_t OLD_VECTOR_CELL_BYTES = 8;
constexpr uint16_t CODE_BYTE_CELL = 0x0114;
constexpr uint16_t TABLE_ENTRY_1 = 0x0016 + 2;
constexpr int STACK_WORDS = 8;

struct StubUnderEmulation : LoadedImage {
    std::unique_ptr<X86Emulator> emulator;

    void SetUp() override {
        LoadedImage::SetUp();
        emulator = std::make_unique<X86Emulator>(memory_before_stub);
    }

    uint32_t in_stub(uint16_t offset) const { return linear(start.load_segment, offset); }

    // True for the bytes the stub may write: the two vectors it sets and its two cells.
    bool stub_writes(uint32_t address) const {
        const bool vectors = address >= 4u * 0x90 && address < 4u * 0x92;
        const bool cells = address >= in_stub(OLD_VECTOR_CELLS) &&
                           address < in_stub(OLD_VECTOR_CELLS) + OLD_VECTOR_CELL_BYTES;
        return vectors || cells;
    }

    std::vector<uint16_t> stack(std::span<const uint8_t> memory, const Registers& r) const {
        std::vector<uint16_t> words;
        for (int i = 0; i < STACK_WORDS; ++i) {
            const uint32_t at = linear(r.ss, uint16_t(r.sp + 2 * i));
            words.push_back(uint16_t(memory[at] | (memory[at + 1] << 8)));
        }
        return words;
    }
};

TEST_F(StubUnderEmulation, StubRunsFromItsEntryToTheFarJumpAsTheMachineDoes) {
    ASSERT_TRUE(emulator->run(start.entry, CODE_ENTRY));
    const Registers emulated = emulator->registers();
    // The stub promises AX, BX, DS, ES and the stack as DOS left them; DX and DI keep the
    // offsets it last used and the flags what its arithmetic left, promised by neither.
    Registers expected = code_entry;
    expected.dx = emulated.dx;
    expected.di = emulated.di;
    expected.flags = emulated.flags;
    EXPECT_EQ(emulated, expected);

    using Call = std::pair<uint8_t, uint8_t>;
    EXPECT_EQ(emulator->dos_calls(),
              (std::vector<Call>{{0x35, 0x90}, {0x25, 0x90}, {0x35, 0x91}, {0x25, 0x91}}));
    for (uint32_t i = 0; i < OLD_VECTOR_CELL_BYTES; ++i) {
        const uint32_t cell = in_stub(uint16_t(OLD_VECTOR_CELLS + i));
        EXPECT_EQ(emulator->memory()[cell], mem().read8(cell)) << "cell byte " << i;
    }
    // Both services point into the stub, at handlers of their own.
    EXPECT_EQ(emulator->vector(0x90).seg, start.load_segment);
    EXPECT_EQ(emulator->vector(0x91).seg, start.load_segment);
    EXPECT_NE(emulator->vector(0x90), emulator->vector(0x91));

    // Nothing else changed, but for the stack below DOS's SP, and natively the two
    // handlers' return instructions in the machine's own ROM segment.
    const uint32_t stack_top = linear(start.entry.ss, start.entry.sp);
    for (uint32_t at = 0; at < memory_before_stub.size(); ++at) {
        if (stub_writes(at)) continue;
        if (at != stub.segment_load.address().linear() &&
            at != stub.segment_push.address().linear()) {
            EXPECT_EQ(mem().read8(at), memory_before_stub[at]) << std::hex << "native, at " << at;
        }
        if (at >= stack_top - 32 && at < stack_top) continue;
        ASSERT_EQ(emulator->memory()[at], memory_before_stub[at]) << std::hex << "at " << at;
    }

    // The code entry's own segment load gives the data segment, as natively.
    ASSERT_TRUE(emulator->run(emulated, AFTER_START_UP_LOAD));
    EXPECT_EQ(emulator->registers().ds, interpreter::rxe_start_up(machine, code_entry));
    EXPECT_EQ(emulator->registers().ds, data_segment());
}

TEST_F(StubUnderEmulation, ServicesGiveTheMachinesRegistersStackAndFlagsForEachCodeByte) {
    ASSERT_TRUE(emulator->run(start.entry, CODE_ENTRY));
    // Entry 1 of the segment table gets a value of its own in both memories.
    mem().write16(in_stub(TABLE_ENTRY_1), 0x1234);
    emulator->memory()[in_stub(TABLE_ENTRY_1)] = 0x34;
    emulator->memory()[in_stub(TABLE_ENTRY_1) + 1] = 0x12;

    struct Case {
        uint8_t n, code;
    };
    const Case cases[] = {
        {0x90, 0x00},
        {0x90, 0x20},
        {0x90, 0x40},
        {0x90, 0x60},
        {0x90, 0x80},
        {0x90, 0xA0},
        {0x90, 0xC0},
        {0x90, 0x01},
        {0x91, 0x00},
        {0x91, 0x01},
        // A memory operand, left out; an index past the table, into the stub's code.
        {0x90, 0xE0},
        {0x90, 0x10},
        {0x91, 0x1F},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "INT " << std::hex << int(c.n) << ", code byte " << int(c.code));
        // The caller's stack holds words of its own, which neither service may touch.
        const Registers caller = distinct_registers();
        for (int i = 0; i < STACK_WORDS; ++i) {
            const uint32_t at = linear(caller.ss, uint16_t(caller.sp + 2 * i));
            mem().write16(at, uint16_t(0xA000 + i));
            emulator->memory()[at] = uint8_t(i);
            emulator->memory()[at + 1] = 0xA0;
        }
        const Registers native = run_site(*this, c.n, c.code, caller);

        for (uint32_t i = 0; i < 3; ++i)
            emulator->memory()[SITE.linear() + i] = mem().read8(SITE.linear() + i);
        Registers at_site = caller;
        at_site.cs = SITE.seg;
        at_site.ip = SITE.off;
        ASSERT_TRUE(emulator->run(at_site, FarPtr{SITE.seg, uint16_t(SITE.off + 3)}));
        EXPECT_EQ(emulator->registers(), native);
        EXPECT_EQ(stack(emulator->memory(), native), stack(mem().all(), native));
        EXPECT_EQ(emulator->memory()[in_stub(CODE_BYTE_CELL)],
                  mem().read8(in_stub(CODE_BYTE_CELL)));
    }
}

}  // namespace
}  // namespace image_test
