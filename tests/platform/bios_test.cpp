#include "platform/bios/bios.h"

#include <gtest/gtest.h>

#include "platform/machine/machine.h"
#include "platform/memory/device_map.h"

namespace platform {
namespace {

TEST(DisplayService, SetsAndStepsTheContrastKeepingTheByteInStep) {
    struct Step {
        uint8_t al, bl;
        uint8_t level;  // the LCD's level afterwards
    };
    const Step steps[] = {
        {0x3A, 0, 21},                // set: AL = 2 * level + 0x10
        {0x01, 0, 22},                // step up
        {0xFF, 1, 21},                // step down
        {0x10, 0, 0},  {0xFF, 1, 0},  // no step below 0
        {0x26, 2, 0},                 // another BL changes nothing
    };
    MachineSettings s;
    s.console_sink = [](std::string_view) {};
    Machine m(std::move(s));
    EXPECT_EQ(m.lcd().contrast_level(), 12);  // the OS's 0x28
    for (const Step& step : steps) {
        Registers r;
        r.set_ah(0x22);
        r.set_al(step.al);
        r.set_bl(step.bl);
        m.interrupt(VECTOR_DISPLAY_SERVICE, r);
        EXPECT_EQ(m.lcd().contrast_level(), step.level) << int(step.al) << "/" << int(step.bl);
        EXPECT_EQ(m.memory().read8(linear(BIOS_DATA_SEG, BIOS_CONTRAST_OFF)),
                  2 * step.level + 0x10);
    }
}

}  // namespace
}  // namespace platform
