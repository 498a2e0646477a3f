// A program that hooks INT 0x21 sees every DOS call the launcher and the interpreter
// make: the hook below records each call and chains to the handler it replaced, and the
// console text it reconstructs from the calls is exactly what DOS printed.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "compiler/lcompile.h"
#include "devlib/key_table.h"
#include "interpreter/image/image_marker.h"
#include "interpreter/main/interpreter_format.h"
#include "launcher/launcher.h"
#include "launcher/store_editor.h"
#include "platform/machine/machine.h"
#include "platform/memory/device_map.h"
#include "tests/launcher/launcher_fixture.h"
#include "tests/store/store_fixture.h"

namespace launcher_test {
namespace {

struct DosCall {
    uint8_t ah;
    uint8_t al;
};

// Records AH and AL of each call, and what each output call prints, then chains.
class DosHook {
  public:
    // The old vector is read before the new one is set; the other way round, previous_ would name
    // this hook and chaining would never end. The lambda captures this, so the hook must not be
    // copied or moved and must outlive the run.
    explicit DosHook(platform::Machine& machine) : machine_(machine) {
        platform::Cpu& cpu = machine.cpu();
        previous_ = cpu.vector(platform::VECTOR_DOS);
        handle_ = cpu.install_native([this](platform::Registers& r) { seen(r); });
        cpu.set_vector(platform::VECTOR_DOS, handle_.address());
    }

    std::vector<DosCall> calls;
    std::string printed;  // the text of every 0x02 and 0x09 call
    std::string exec_path;
    std::string exec_tail;

  private:
    // Stops before end, which is not part of the result, or after limit bytes when end never
    // comes; a limit of 0 gives an empty string.
    std::string read_until(uint32_t address, char end, size_t limit) const {
        std::string s;
        for (size_t i = 0; i < limit; ++i) {
            const char c = char(machine_.memory().read8(address + uint32_t(i)));
            if (c == end) break;
            s.push_back(c);
        }
        return s;
    }

    // Everything is read before chaining, because the old handler may put results into the same
    // registers, and an exit or a successful exec need not come back here.
    void seen(platform::Registers& r) {
        calls.push_back({r.ah(), r.al()});
        if (r.ah() == 0x02) printed.push_back(char(r.dl()));
        // Function 0x09 stops at a '$' without printing it. The limit of one segment ends the read
        // if no '$' turns up.
        if (r.ah() == 0x09) printed += read_until(platform::linear(r.ds, r.dx), '$', 0x10000);
        if (r.ah() == 0x4B) {
            exec_path = read_until(platform::linear(r.ds, r.dx), 0, 128);
            // The exec parameter block at ES:BX has the environment word first and the far pointer
            // to the command tail at +2. The tail is a length byte, the text and a carriage
            // return: for 4, ' a b', 13 the read starts past the length, takes at most 4 bytes and
            // gives ' a b'.
            const platform::FarPtr tail = platform::FarPtr::from_dword(
                machine_.memory().read32(platform::linear(r.es, r.bx) + 2));
            exec_tail = read_until(tail.linear() + 1, '\r', machine_.memory().read8(tail.linear()));
        }
        machine_.cpu().call_handler(previous_, r);
    }

    platform::Machine& machine_;
    platform::FarPtr previous_{};
    platform::NativeHandle handle_;
};

// console comes before machine because the machine is given its address; members are destroyed in
// reverse order, so the string outlives the machine.
struct DosVectorHook : ::testing::Test {
    std::string console;
    platform::Machine machine{store_test::quiet_settings(&console)};
    store_test::TempFolder drive;

    void SetUp() override {
        machine.dos().set_drive('C', drive.path);
        launcher_test::put_interpreter_file(drive.path);
        machine.add_format(interpreter::interpreter_format());
        machine.set_deadline_ns(600'000'000'000);
    }
    void hold(devlib::KeyPosition key) { machine.keypad().set_key(key.column, key.row, true); }
    int boot() { return machine.run(std::make_unique<launcher::Launcher>(), {"C:\\TAVERLIN.EXE"}); }
};

size_t count(const std::vector<DosCall>& calls, uint8_t ah) {
    size_t n = 0;
    for (const DosCall& c : calls) n += c.ah == ah;
    return n;
}

// The script prints a '$', which a 0x09 call cannot print, and calls four, which it does not
// define, so the comparison covers more than plain strings.
TEST_F(DosVectorHook, SeesEveryCallOfALauncherBootAndAScriptRun) {
    const CompileResult script =
        compile_script("g.print('one $ two')\ng.print(' three')\nfour()\n", "s.lua");
    ASSERT_TRUE(script.ok()) << script.error;
    ASSERT_EQ(launcher::StoreEditor(machine).put(1, "ALC", script.chunk), 0);
    hold(devlib::KEY_DIGITS[1]);
    DosHook hook(machine);

    EXPECT_EQ(boot(), 0);
    ASSERT_FALSE(console.empty());
    EXPECT_EQ(hook.printed, console);  // no byte reached the console past the vector
    EXPECT_NE(console.find("three"), std::string::npos) << console;
    EXPECT_NE(console.find("four"), std::string::npos) << console;
    EXPECT_EQ(count(hook.calls, 0x4B), 1u);  // the launcher's exec of the interpreter
    EXPECT_EQ(hook.exec_path, "C:\\VALDRUNE.EXE");
    EXPECT_EQ(hook.exec_tail, "");
    ASSERT_FALSE(hook.calls.empty());
    EXPECT_EQ(hook.calls.back().ah, 0x4C);  // the interpreter's exit
    EXPECT_EQ(hook.calls.back().al, 0);
}

// Each case gets its own machine and folder, so no held key or interpreter file carries over; only
// the console string is shared, and it is cleared first.
TEST_F(DosVectorHook, SeesTheLaunchersOwnExitAndItsExecFailure) {
    struct Case {
        const char* what;
        bool interpreter_present;
        devlib::KeyPosition key;
        std::string console_start;
    } const cases[] = {
        {"Esc on the menu", true, devlib::KEY_ESC, ""},
        {"no interpreter file", false, devlib::KEY_DIGITS[1],
         "execution:ERROR while executing: No such file or directory\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        console.clear();
        platform::Machine m(store_test::quiet_settings(&console));
        store_test::TempFolder folder;
        m.dos().set_drive('C', folder.path);
        if (c.interpreter_present) launcher_test::put_interpreter_file(folder.path);
        m.add_format(interpreter::interpreter_format());
        m.set_deadline_ns(600'000'000'000);
        // These ten zero bytes are not run in either case; the entry is there so that key 1 has a
        // line to choose.
        const std::vector<uint8_t> data(10, 0);
        ASSERT_EQ(launcher::StoreEditor(m).put(1, "ALC", data), 0);
        m.keypad().set_key(c.key.column, c.key.row, true);
        DosHook hook(m);
        m.run(std::make_unique<launcher::Launcher>(), {"C:\\TAVERLIN.EXE"});
        EXPECT_EQ(hook.printed, console);
        EXPECT_EQ(console, c.console_start);
        const size_t execs = count(hook.calls, 0x4B);
        // The failed exec still counts as one call, because seen records it before DOS looks for
        // the file.
        EXPECT_EQ(execs, c.interpreter_present ? 0u : 1u);
        if (c.interpreter_present) {
            ASSERT_FALSE(hook.calls.empty());
            EXPECT_EQ(hook.calls.back().ah, 0x4C);
        }
    }
}

}  // namespace
}  // namespace launcher_test
