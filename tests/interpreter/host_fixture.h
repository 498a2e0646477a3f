#pragma once
// A machine with its console captured, and the interpreter's data for one run on it.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "devlib/handoff_map.h"
#include "interpreter/host/host.h"
#include "platform/machine/machine.h"

namespace interpreter::testing {

inline platform::MachineSettings capture_console(std::string* console) {
    platform::MachineSettings s;
    s.console_sink = [console](std::string_view bytes) { console->append(bytes); };
    s.seed = std::array<uint8_t, 3>{1, 2, 3};
    return s;
}

// The work file's entry header and trailer as the launcher's store leaves them: first in
// a file area beginning at 0x1C20A.
inline void place_work_file(platform::Memory& m, uint16_t size = devlib::WORK_FILE_SIZE,
                            const char* name = devlib::WORK_FILE_NAME) {
    m.write16(devlib::WORK_FILE_ENTRY, size);
    m.write8(devlib::WORK_FILE_ENTRY + 2, 1);
    for (size_t i = 0; i < 8; ++i)
        m.write8(devlib::WORK_FILE_NAME_LINEAR + uint32_t(i),
                 uint8_t(i < std::strlen(name) ? name[i] : 0));
    m.write8(devlib::WORK_FILE_ENTRY + size - 3u, 0);
    m.write16(devlib::WORK_FILE_ENTRY + size - 2u, size);
}

class HostTest : public ::testing::Test {
  protected:
    std::string console;
    platform::Machine machine{capture_console(&console)};
    Host host{machine};
};

}  // namespace interpreter::testing
