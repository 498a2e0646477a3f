#pragma once
// The interpreter's data segment: everything VALDRUNE keeps for one run. Every routine
// of the interpreter and of its script API is handed this record, as the device's code
// finds the same items at fixed places of its data segment.

#include <array>
#include <cstdint>
#include <memory>

#include "devlib/device.h"
#include "devlib/handoff_map.h"
#include "devlib/screen.h"
#include "interpreter/host/lua_api.h"
#include "platform/layout/bios.h"
#include "platform/machine/program_bus.h"

namespace interpreter {

class ScriptObserver;
class ScriptProfileWatch;
struct ScriptApiLink;  // made and freed by interpreter/main/script_library.cpp

// The vectors muted while a script runs, in the order they are silenced.
constexpr std::array<uint8_t, 9> SILENCED_VECTORS = {
    platform::VECTOR_SYSTEM_HOOK_4A, platform::VECTOR_USER_TICK,
    platform::VECTOR_KEYBOARD,       platform::VECTOR_KEYBOARD_SERVICE,
    platform::VECTOR_TIME_SERVICE,   platform::VECTOR_CTRL_BREAK,
    platform::VECTOR_CTRL_C,         platform::VECTOR_DOS_IDLE,
    platform::VECTOR_SYSTEM_HOOK_7D};

// A muted vector's former contents (offset word, then segment word, as in the table).
struct SavedVector {
    uint32_t contents = 0;
    bool saved = false;
};

struct Host {
    explicit Host(platform::ProgramBus b) : bus(b) {}
    ~Host();  // closes the Lua state if the run ended inside it
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    devlib::Device device() { return devlib::Device{bus, mode}; }
    platform::Memory& mem() { return bus.memory(); }

    platform::ProgramBus bus;
    devlib::ModeState mode;
    // Where scr_saveplanes keeps the back planes (place_work_buffers decides).
    devlib::PlaneSaves plane_saves;
    lua_State* lua = nullptr;
    // What the start-up's segment load gave when the program started from its file in
    // place (the stub's segment + 0x26); 0 for a program run without its file.
    uint16_t data_segment = 0;

    // Copies of the LaunchBlock's slot table, taken before anything is drawn.
    std::array<platform::FarPtr, devlib::PICTURE_SLOT_COUNT> picture_slots{};
    std::array<platform::FarPtr, devlib::SAVE_SLOT_COUNT> save_slots{};
    platform::FarPtr chunk{};
    uint16_t chunk_length = 0;

    uint8_t saved_contrast = 0;        // the level scr_getcontrast read at start
    uint8_t contrast_level_found = 0;  // the level that gives back the contrast byte found
    std::array<SavedVector, SILENCED_VECTORS.size()> saved_vectors{};  // in SILENCED_VECTORS order

    // Column of the next bitmap of the extra instructions (0-based).
    int16_t bitmap_x = 0;
    // What the core's hooks and the script API are handed, kept for the state's lifetime.
    // The link's type is the script library's own, so it comes with its way to go.
    std::unique_ptr<LdevExtraOps> vm_hooks;
    std::unique_ptr<ScriptApiLink, void (*)(ScriptApiLink*)> script_api{nullptr, nullptr};
    // How the Lua state is made: luaL_newstate unless set (by tests that give the state
    // less room than the device has).
    lua_State* (*new_state)() = nullptr;
    // The host tool watching the run (nimbaro), if any: it reads, never changes.
    ScriptObserver* observer = nullptr;
    // While the chunk runs under an observer that wants a profile.
    ScriptProfileWatch* profile = nullptr;
    // Script random generator state, seeded at start.
    uint32_t random_seed = 1;

    // Whether the work file lies where its fixed buffers expect it. When it does not,
    // the save buffers and the console buffer are the interpreter's own, so nothing
    // stored at those addresses is overwritten.
    bool work_file_in_place = false;
    std::array<std::array<uint8_t, devlib::PAGE_BYTES>, 3> own_save_buffers{};
};

}  // namespace interpreter
