#pragma once
// TAVERLIN, the launcher, as a process of the machine. Its static data (mode state,
// store table segment, heap, name tables, menu state) are the members of LauncherState;
// LauncherContext hands them, with the bus it reaches the machine through, to every
// routine of the launcher.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "devlib/device.h"
#include "launcher/launcher_map.h"
#include "launcher/store.h"
#include "platform/machine/program.h"

namespace launcher {

constexpr const char* LAUNCHER_NAME = "TAVERLIN";
constexpr size_t NAME_SLOTS = 70;
constexpr size_t NAME_SLOT_BYTES = 10;
constexpr uint16_t LISTING_RECORDS = 350;
constexpr uint8_t MENU_LINES = 6;
constexpr uint8_t MENU_TOP_LAST = 50;

using NameTable = std::array<std::array<char, NAME_SLOT_BYTES>, NAME_SLOTS>;

struct LauncherState {
    devlib::ModeState mode;
    StoreTableCache store_table;
    NearHeap heap;
    std::array<char, sizeof INTERPRETER_PATH> interpreter_path{};
    NameTable lookup_names{};   // as stored, for the lookup at launch
    NameTable display_names{};  // drawn on the menu (scr_text shows them in capitals)
    uint8_t name_count = 0;
    uint8_t menu_top = 0;        // index of the name on the first menu line, 0..50
    uint8_t menu_selection = 0;  // 0 while nothing is chosen, else the line 1..6
};

struct LauncherContext {
    LauncherContext(platform::ProgramBus b, LauncherState& s)
        : bus(b), state(s), device{b, s.mode}, store{b.memory(), s.store_table, s.heap} {}

    platform::ProgramBus bus;
    LauncherState& state;
    devlib::Device device;
    StoreContext store;
};

// The program entry: returns 0 only when the interpreter could not be started; Esc
// ends the process with status 0, a missing script or a refused placement with 1.
int launcher_main(LauncherContext& l, const std::vector<std::string>& argv);

class Launcher : public platform::Program {
  public:
    std::string name() const override { return LAUNCHER_NAME; }
    int main(platform::Machine& machine, const std::vector<std::string>& argv) override {
        LauncherContext l(machine, state_);
        return launcher_main(l, argv);
    }
    const LauncherState& state() const { return state_; }

  private:
    LauncherState state_;
};

// The steps of launcher_main, in the order it takes them.
void start_grey_mode(LauncherContext& l);  // the program's first mode switch
void show_splash(LauncherContext& l);
void set_up_work_file(LauncherContext& l);  // ends the process when the placement is refused
void list_scripts(LauncherContext& l);
void run_menu(LauncherContext& l);  // returns when a line is chosen; Esc ends the process
void launch(LauncherContext& l);    // the hand-off; returns only when exec failed

// Parts of the work-file set-up and the hand-off.
bool work_file_placed(LauncherContext& l);
bool fixed_buffers_harmless(LauncherContext& l);
void copy_font(LauncherContext& l);
void create_save_slots(LauncherContext& l);
void publish_slots(LauncherContext& l);
// Entry start + 21 (file area) or + 11, from the normalised start, offset kept 1..16.
FarPtr slot_pointer(const StorageEntryInfo& info, uint16_t header_bytes);

// The runtime's console: the BIOS cursor and formatted output through DOS.
void console_home(LauncherContext& l);
void console_write(LauncherContext& l, std::string_view text);
// Counts to 100 * n, doing nothing else: 100 * n + 1 steps of virtual time.
void busy_delay(LauncherContext& l, uint32_t n);

}  // namespace launcher
