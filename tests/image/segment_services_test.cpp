// The loader stub's entry and its two services, on a machine where DOS loaded the file.
#include <algorithm>

#include "devlib/screen.h"
#include "image_fixture.h"
#include "platform/dos/exe_loader.h"
#include "platform/store/store_map.h"

namespace image_test {
namespace {

using platform::FarPtr;
using platform::linear;
using platform::Registers;

TEST_F(LoadedImage, DosLoadsTheModuleAfterThePspAndKeepsTheFileInPlace) {
    EXPECT_EQ(start.psp_segment, 0x0800);
    EXPECT_EQ(start.load_segment, 0x0810);
    EXPECT_EQ(FarPtr(start.entry.cs, start.entry.ip), FarPtr(0x0810, 0x0036));
    EXPECT_EQ(FarPtr(start.entry.ss, start.entry.sp), FarPtr(0x0810 + 0x10A9, 0x0080));
    EXPECT_EQ(start.entry.ds, 0x0800);
    EXPECT_EQ(start.entry.es, 0x0800);

    // The load module is the stub and the data segment, with the one relocation applied
    // to the segment table's first word; the rest is as in the file, but for the cells
    // the stub has written since.
    std::vector<uint8_t> module(0x10C42 - 0xF960);
    mem().read_block(linear(0x0810, 0), module);
    EXPECT_EQ(word_at(module, 0x16), 0x0810 + 0x26);
    std::vector<uint8_t> expected(file.begin() + 0xF960, file.begin() + 0x10C42);
    for (uint32_t written : {0x16u, 0x17u}) expected[written] = module[written];
    for (uint32_t cell = 0x010C; cell < 0x0114; ++cell) expected[cell] = module[cell];
    EXPECT_EQ(module, expected);

    // The whole file, trailer included, lies at 0x40600, just past the store's limit.
    std::vector<uint8_t> kept(file.size());
    mem().read_block(0x40600, kept);
    EXPECT_EQ(kept, file);
    EXPECT_LE(platform::STORE_LIMIT, 0x40600u);
}

TEST_F(LoadedImage, StubKeepsTheOldVectorsHooksBothServicesAndJumpsToTheCode) {
    EXPECT_EQ(machine.cpu().vector(0x90), stub.segment_load.address());
    EXPECT_EQ(machine.cpu().vector(0x91), stub.segment_push.address());
    EXPECT_TRUE(machine.cpu().is_native(machine.cpu().vector(0x90)));
    EXPECT_TRUE(machine.cpu().is_native(machine.cpu().vector(0x91)));
    EXPECT_EQ(mem().read32(linear(0x0810, 0x010C)), OLD_LOAD_VECTOR.to_dword());
    EXPECT_EQ(mem().read32(linear(0x0810, 0x0110)), OLD_PUSH_VECTOR.to_dword());

    EXPECT_EQ(FarPtr(code_entry.cs, code_entry.ip), FarPtr(0x4063, 0x0016));
    EXPECT_EQ(code_entry.ax, start.entry.ax);
    EXPECT_EQ(code_entry.bx, start.entry.bx);
    EXPECT_EQ(code_entry.ds, start.entry.ds);
    EXPECT_EQ(code_entry.es, start.entry.es);
    EXPECT_EQ(FarPtr(code_entry.ss, code_entry.sp), FarPtr(start.entry.ss, start.entry.sp));
    // The start-up's segment load at 0x4063:0016 gives the data segment.
    EXPECT_EQ(interpreter::rxe_start_up(machine, code_entry), 0x0836);
}

TEST_F(LoadedImage, SegmentLoadSetsOnlyTheChosenRegister) {
    mem().write16(linear(0x0810, 0x16 + 2), 0x1234);  // entry 1
    struct Case {
        uint8_t code;
        uint16_t Registers::*destination;
        uint16_t value;
    };
    const Case cases[] = {
        {0x00, &Registers::ax, 0x0836}, {0x20, &Registers::bx, 0x0836},
        {0x40, &Registers::cx, 0x0836}, {0x60, &Registers::dx, 0x0836},
        {0x80, &Registers::si, 0x0836}, {0xA0, &Registers::di, 0x0836},
        {0xC0, &Registers::bp, 0x0836}, {0x01, &Registers::ax, 0x1234},
        {0x21, &Registers::bx, 0x1234}, {0x02, &Registers::ax, 0x0000},
    };
    for (const Case& c : cases) {
        Registers expected = distinct_registers();
        expected.*c.destination = c.value;
        expected.cs = SITE.seg;
        expected.ip = uint16_t(SITE.off + 3);  // past INT 0x90 and the code byte
        EXPECT_EQ(run_site(*this, 0x90, c.code), expected) << int(c.code);
        EXPECT_EQ(mem().read8(linear(0x0810, 0x0114)), c.code) << "the code byte kept";
    }
    // Destination 7, a memory operand, is left out: only IP moves past the code byte.
    Registers expected = distinct_registers();
    expected.cs = SITE.seg;
    expected.ip = uint16_t(SITE.off + 3);
    EXPECT_EQ(run_site(*this, 0x90, 0xE0), expected);
}

TEST_F(LoadedImage, SegmentPushPutsTheEntryOnTheCallersStack) {
    mem().write16(linear(0x0810, 0x16 + 2), 0x1234);
    for (const auto& [code, value] : {std::pair{0x00, 0x0836}, std::pair{0x21, 0x1234}}) {
        Registers expected = distinct_registers();
        expected.cs = SITE.seg;
        expected.ip = uint16_t(SITE.off + 3);
        expected.sp = uint16_t(expected.sp - 2);
        EXPECT_EQ(run_site(*this, 0x91, uint8_t(code)), expected) << code;
        EXPECT_EQ(mem().read16(linear(expected.ss, expected.sp)), value) << code;
    }
}

// The interpreter's frame handler loads its data segment at its own site, first thing.
TEST_F(LoadedImage, FrameHandlerLoadsItsDataSegmentThroughItsSite) {
    std::vector<Registers> calls, results;
    const FarPtr service = machine.cpu().vector(0x90);
    const platform::NativeHandle spy = machine.cpu().install_native([&](Registers& r) {
        calls.push_back(r);
        machine.cpu().call_handler(service, r);
        results.push_back(r);
    });
    machine.cpu().set_vector(0x90, spy.address());

    devlib::ModeState mode;
    mode.data_segment_site = FarPtr{0x4063, 0x0040};
    devlib::Device d{machine, mode};
    devlib::scr_setmode(d, 1);
    while (machine.frame_interrupts() < 2) machine.hlt();
    devlib::scr_setmode(d, 0);

    ASSERT_EQ(calls.size(), 2u);
    for (size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(FarPtr(calls[i].cs, calls[i].ip), FarPtr(0x4063, 0x0042));
        EXPECT_EQ(results[i].ax, 0x0836);
        EXPECT_EQ(results[i].ip, 0x0043);
    }
}

}  // namespace
}  // namespace image_test
