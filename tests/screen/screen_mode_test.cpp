/*
 * Checks what switching between mono and grey mode does to the frame vector, the LCD ports, the
 * screen pages and the contrast byte. The first scr_setmode call saves the contrast level and
 * picks the vector; entering grey installs a handler there, and each frame interrupt then shows
 * the next plane and chains to the handler found before. Leaving puts the old vector and the mono
 * layout back. Tests often mark the pages and clear the recorded port writes just before the call
 * they watch, so what is left shows that call's work alone.
 */
#include "devlib/screen.h"

#include "platform/memory/device_map.h"
#include "tests/screen/device_fixture.h"

namespace devlib::test {
namespace {

using platform::FarPtr;

constexpr uint32_t CONTRAST_BYTE =
    platform::linear(platform::BIOS_DATA_SEG, platform::BIOS_CONTRAST_OFF);

// Every screen page filled with its own number plus one, so a change shows.
void mark_pages(platform::Memory& mem) {
    // No mark is 0, so a cleared page can be told from an untouched one.
    for (int n = 0; n < PAGE_COUNT; ++n) mem.fill(page_linear(n), PAGE_BYTES, uint8_t(n + 1));
}

bool page_is(const platform::Memory& mem, int n, uint8_t value) {
    for (uint32_t i = 0; i < PAGE_BYTES; ++i)
        if (mem.read8(page_linear(n) + i) != value) return false;
    return true;
}

// One ROM model byte and what it leads to: the vector, the contrast level for grey and the byte
// stored for that level. The byte is twice the level plus 16: 2 * 21 + 16 = 58 = 0x3A.
struct ModelCase {
    uint8_t rom_byte;
    uint8_t vector;
    uint8_t grey_level;
    uint8_t grey_contrast_byte;
};

class GreyModeByModel : public ::testing::TestWithParam<ModelCase> {};

TEST_P(GreyModeByModel, EnteringSavesTheVectorWritesThePortsAndStartsWhite) {
    const ModelCase& c = GetParam();
    platform::MachineSettings settings = quiet_settings(nullptr);
    settings.bios.rom_model_byte = c.rom_byte;
    Rig rig(settings);
    const FarPtr before = rig.machine->cpu().vector(c.vector);
    mark_pages(rig.mem());
    Device d = rig.device();

    scr_setmode(d, 1);

    EXPECT_EQ(rig.mode.frame_vector, c.vector);
    EXPECT_EQ(rig.mode.previous_handler, before);
    EXPECT_EQ(rig.machine->cpu().vector(c.vector), rig.mode.frame_isr.address());
    // No frame address is written yet: the first plane is shown by the first frame interrupt.
    EXPECT_EQ(rig.lcd_ports.writes, (std::vector<PortWrite>{{0x04, 2, 8}, {0x02, 0xDB, 8}}));
    for (int n = 0; n < 6; ++n) EXPECT_TRUE(page_is(rig.mem(), n, 0)) << "page " << n;
    // Page 6 keeps its mark of 7, so clearing stops after pages 0 to 5.
    EXPECT_TRUE(page_is(rig.mem(), 6, 7));
    EXPECT_EQ(rig.mem().read8(CONTRAST_BYTE), c.grey_contrast_byte);
    EXPECT_EQ(rig.machine->lcd().contrast_level(), c.grey_level);
    EXPECT_EQ(rig.mode.mono, 0);
    EXPECT_EQ(rig.mode.current_mode, 1);
}

INSTANTIATE_TEST_SUITE_P(Models, GreyModeByModel,
                         ::testing::Values(ModelCase{'A', 0x02, 21, 0x3A},
                                           ModelCase{'B', 0x53, 20, 0x38},
                                           ModelCase{0x00, 0x53, 20, 0x38}),
                         [](const auto& info) {
                             // The byte is spelled as a decimal number, since a raw byte such as
                             // 0x00 could not stand in a test name: 'A' becomes RomByte65.
                             return "RomByte" + std::to_string(info.param.rom_byte);
                         });

TEST(ScrSetmode, LeavingGreyPutsTheVectorBackShowsPageZeroAndRestoresContrast) {
    Rig rig;
    rig.mem().write8(CONTRAST_BYTE, 0x28);
    const FarPtr before = rig.machine->cpu().vector(platform::VECTOR_FRAME_A);
    Device d = rig.device();
    scr_setmode(d, 1);
    // Entering grey clears pages 0 to 5, so the marks have to be set after it.
    mark_pages(rig.mem());
    rig.lcd_ports.writes.clear();

    scr_setmode(d, 0);

    // The level saved from 0x28 is 11, and level 11 is stored as 2 * 11 + 16 = 38 = 0x26, so the
    // byte put back is not the one found.
    EXPECT_EQ(rig.mode.saved_contrast, 11);
    EXPECT_EQ(rig.mem().read8(CONTRAST_BYTE), 0x26);
    EXPECT_EQ(rig.machine->cpu().vector(platform::VECTOR_FRAME_A), before);
    EXPECT_EQ(
        rig.lcd_ports.writes,
        (std::vector<PortWrite>{{0x04, 4, 8}, {0x02, 0xC3, 8}, {0x05, 0xA200, 16}, {0x07, 1, 8}}));
    EXPECT_EQ(rig.machine->lcd().shown_address(), 0x1A200u);
    EXPECT_EQ(rig.machine->lcd().layout(), platform::LcdLayout::Mono);
    EXPECT_TRUE(page_is(rig.mem(), 0, 0));
    for (int n = 1; n < PAGE_COUNT; ++n)
        EXPECT_TRUE(page_is(rig.mem(), n, uint8_t(n + 1))) << "page " << n;
    EXPECT_EQ(rig.mode.mono, 1);
    EXPECT_FALSE(rig.machine->frame_handler_installed());
}

TEST(ScrSetmode, AskingForTheCurrentModeChangesOnlyTheMonoFlag) {
    Rig rig;
    Device d = rig.device();
    scr_setmode(d, 1);
    const FarPtr previous = rig.mode.previous_handler;
    mark_pages(rig.mem());
    rig.lcd_ports.writes.clear();
    // Grey is already on, so the flag is set by hand to a value the call must undo.
    rig.mode.mono = 1;
    const uint8_t contrast = rig.mem().read8(CONTRAST_BYTE);

    scr_setmode(d, 1);

    EXPECT_EQ(rig.mode.mono, 0);
    // Saving the vector again would record the grey handler as its own predecessor, and chaining
    // would then loop.
    EXPECT_EQ(rig.mode.previous_handler, previous);
    EXPECT_TRUE(rig.lcd_ports.writes.empty());
    EXPECT_TRUE(page_is(rig.mem(), 1, 2));
    EXPECT_EQ(rig.mem().read8(CONTRAST_BYTE), contrast);
}

TEST(ScrSetmode, AFirstCallForMonoOnlyReadsContrastAndVector) {
    platform::MachineSettings settings = quiet_settings(nullptr);
    settings.bios.rom_model_byte = 'Z';
    Rig rig(settings);
    mark_pages(rig.mem());
    std::vector<uint8_t> vectors(0x400);
    rig.mem().read_block(0, vectors);
    Device d = rig.device();

    scr_setmode(d, 0);

    EXPECT_EQ(rig.mode.first_call, 0);
    EXPECT_EQ(rig.mode.saved_contrast, 11);  // from the OS's 0x28
    EXPECT_EQ(rig.mode.frame_vector, 0x53);
    EXPECT_EQ(rig.mode.mono, 1);
    EXPECT_TRUE(rig.lcd_ports.writes.empty());
    EXPECT_EQ(rig.mem().read8(CONTRAST_BYTE), 0x28);
    std::vector<uint8_t> after(0x400);
    rig.mem().read_block(0, after);
    EXPECT_EQ(after, vectors);
    for (int n = 0; n < PAGE_COUNT; ++n) EXPECT_TRUE(page_is(rig.mem(), n, uint8_t(n + 1)));
}

TEST(ScrSetmode, TheSavedLevelAndVectorAreFixedByTheFirstCallOnly) {
    Rig rig;
    Device d = rig.device();
    scr_setmode(d, 0);
    // Both sources change after the first call, so a second reading would show: 0x40 is not level
    // 11's byte, and model bytes such as 'B' and 'Z' lead to vector 0x53 instead of 2.
    rig.mem().write8(CONTRAST_BYTE, 0x40);
    rig.mem().write8(platform::linear(platform::ROM_MODEL_SEG, platform::ROM_MODEL_OFF), 'Q');
    scr_setmode(d, 1);
    scr_setmode(d, 0);
    EXPECT_EQ(rig.mode.saved_contrast, 11);
    EXPECT_EQ(rig.mode.frame_vector, 2);
    EXPECT_EQ(rig.mem().read8(CONTRAST_BYTE), 0x26);
}

// The frames shown after each of the next `count` frame interrupts.
std::vector<uint32_t> frames_shown(platform::Machine& m, size_t count) {
    std::vector<uint32_t> shown;
    // Halts can also end at timer ticks, so the address is taken only when the frame count has
    // moved. With no frame handler installed no frame interrupt comes, and the loop would not end.
    while (shown.size() < count) {
        const uint64_t frames = m.frame_interrupts();
        m.hlt();
        if (m.frame_interrupts() != frames) shown.push_back(m.lcd().shown_address());
    }
    return shown;
}

TEST(ScrFrameIsr, FrameInterruptsShowFrontPlanesZeroAndOneInTurnAndChain) {
    Rig rig;
    int chained = 0;
    platform::NativeHandle os_frame =
        rig.machine->cpu().install_native([&](platform::Registers&) { ++chained; });
    // This has to precede scr_setmode, which saves the vector it finds as the handler to chain to.
    rig.machine->cpu().set_vector(platform::VECTOR_FRAME_A, os_frame.address());
    Device d = rig.device();
    scr_setmode(d, 1);
    rig.lcd_ports.writes.clear();

    EXPECT_EQ(frames_shown(*rig.machine, 3), (std::vector<uint32_t>{0x1A200, 0x1AA00, 0x1A200}));
    EXPECT_EQ(chained, 3);
    EXPECT_EQ(rig.machine->lcd().layout(), platform::LcdLayout::Plane);
    EXPECT_EQ(rig.lcd_ports.writes, (std::vector<PortWrite>{{0x05, 0xA200, 16},
                                                            {0x07, 1, 8},
                                                            {0x05, 0xAA00, 16},
                                                            {0x07, 1, 8},
                                                            {0x05, 0xA200, 16},
                                                            {0x07, 1, 8}}));

    // The toggle keeps its value across mode changes: grey mode goes on with plane 1.
    scr_setmode(d, 0);
    // The three frames ended on plane 0, so plane 1 at 0x1AA00 is next; a toggle reset by the mode
    // change would show 0x1A200 again.
    scr_setmode(d, 1);
    EXPECT_EQ(frames_shown(*rig.machine, 1), (std::vector<uint32_t>{0x1AA00}));
}

}  // namespace
}  // namespace devlib::test
