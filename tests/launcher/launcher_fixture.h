#pragma once
// The launcher on a machine with a store, drive C mapped to a folder that holds a
// stand-in interpreter file, and keys driven by a script that runs at every halt.
// The stand-in interpreter keeps the LaunchBlock it finds.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "devlib/handoff_map.h"
#include "devlib/keys.h"
#include "interpreter/image/image_marker.h"
#include "launcher/launcher.h"
#include "tests/store/store_fixture.h"

namespace launcher_test {

namespace fs = std::filesystem;
using store_test::TempFolder;
using namespace launcher;

// Called at every halt and every report of time spent: tests look at the machine and
// press or release keys there.
struct KeyScript : platform::FrontEnd {
    std::function<void(platform::Machine&)> step;
    void on_time(platform::Machine& m) override {
        if (step) step(m);
    }
};

// The interpreter's file on drive C, as the launcher looks for it.
inline void put_interpreter_file(const fs::path& drive) {
    const std::vector<uint8_t> image = interpreter::make_interpreter_image();
    std::ofstream(drive / "VALDRUNE.EXE", std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
}

struct InterpreterSeen {
    bool ran = false;
    std::vector<uint8_t> launch_block;
    std::vector<std::string> argv;
};

struct StandInInterpreter : platform::Program {
    InterpreterSeen& seen;
    explicit StandInInterpreter(InterpreterSeen& s) : seen(s) {}
    std::string name() const override { return "VALDRUNE"; }
    int main(platform::Machine& m, const std::vector<std::string>& argv) override {
        seen.ran = true;
        seen.argv = argv;
        seen.launch_block.resize(1024);
        m.memory().read_block(platform::linear(devlib::LAUNCH_BLOCK_SEG, 0), seen.launch_block);
        return 0;
    }
};

// Keys are tested only in the menu (and F1 after the placement warning), so a key held
// from the start acts at the menu's first pass.
struct LauncherFixture : store_test::StoreFixture {
    TempFolder drive;
    KeyScript keys;
    InterpreterSeen interpreter;

    LauncherFixture() {
        machine.dos().set_drive('C', drive.path);
        put_interpreter_file(drive.path);
        machine.add_format(platform::ExecutableFormat{
            "stand-in interpreter", interpreter::is_interpreter_image,
            [this] { return std::make_unique<StandInInterpreter>(interpreter); }});
        machine.set_front_end(&keys);
        machine.set_deadline_ns(600'000'000'000);  // a launcher waiting for keys fails the test
    }

    int run_launcher() { return machine.run(std::make_unique<Launcher>(), {"C:\\TAVERLIN.EXE"}); }
    // The running launcher's data, or null when it is not the running program.
    const LauncherState* launcher_state() {
        auto* l = dynamic_cast<Launcher*>(machine.current_program());
        return l ? &l->state() : nullptr;
    }
    void hold(devlib::KeyPosition key, bool down = true) {
        machine.keypad().set_key(key.column, key.row, down);
    }
    uint16_t block_word(uint16_t offset) {
        return uint16_t(interpreter.launch_block[offset] |
                        (interpreter.launch_block[offset + 1] << 8));
    }
    // Where a slot pointer of the LaunchBlock points.
    uint32_t slot_linear(uint16_t offset) {
        return platform::linear(block_word(offset), block_word(uint16_t(offset + 2)));
    }
    uint32_t entry_address(uint8_t area, const std::string& name) {
        for (const auto& e : store.list(area))
            if (e.name == name) return e.address;
        return 0;
    }
};

}  // namespace launcher_test
