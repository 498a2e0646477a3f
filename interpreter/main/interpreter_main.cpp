#include "interpreter/main/interpreter_main.h"

#include <vector>

#include "devlib/keys.h"
#include "devlib/screen.h"
#include "interpreter/debug/debugger.h"
#include "interpreter/diagnostics/error_watch.h"
#include "interpreter/diagnostics/profile_watch.h"
#include "interpreter/host/console.h"
#include "interpreter/host/host_exit.h"
#include "interpreter/host/launch_block.h"
#include "interpreter/host/lua_host.h"
#include "interpreter/host/vectors.h"
#include "interpreter/host/work_file.h"
#include "interpreter/main/script_library.h"
#include "interpreter/stdlib/stdlib.h"
#include "interpreter/vm/vm_hooks.h"
#include "platform/memory/device_map.h"

namespace interpreter {

namespace {
constexpr uint8_t RUN_CONTRAST = 12;
constexpr int MEMORY_LIMIT_KB = 43;
constexpr const char* CHUNK_NAME = "MAIN";
constexpr uint16_t ARGUMENT_MESSAGE_WAIT = 100;
constexpr uint16_t ERROR_MESSAGE_WAIT = 250;

// Without a launch the console shows the words that happen to lie where the chunk
// address would be, then the argument error.
[[noreturn]] void report_missing_launch(Host& host) {
    devlib::Device d = host.device();
    console_printf(host, "le segment\r\n");
    console_printf(host, "%d:%d", int16_t(host.chunk.seg), int16_t(host.chunk.off));
    console_printf(host, "erreur argument");
    devlib::sys_wait(d, ARGUMENT_MESSAGE_WAIT);
    host_exit(host, 1);
}

// The chunk is read where the file store keeps it. Only a chunk that would run past
// the top of memory is gathered first, as the address space wraps there.
int load_chunk(Host& host, lua_State* L) {
    const uint32_t start = host.chunk.linear();
    const platform::Memory& memory = host.mem();
    const char* bytes = reinterpret_cast<const char*>(memory.at(start));
    std::vector<char> gathered;
    if (!host.mem().contiguous(start, host.chunk_length)) {
        gathered.resize(host.chunk_length);
        host.mem().read_block(
            start, std::span(reinterpret_cast<uint8_t*>(gathered.data()), gathered.size()));
        bytes = gathered.data();
    }
    return luaL_loadbuffer(L, bytes, host.chunk_length, CHUNK_NAME);
}

void open_libraries(lua_State* L) {
    open_script_library(L);
    open_table_library(L);
    open_base_library(L);
    open_string_library(L);
}
// The run's debugger, if its observer has one, watches the chunk while it runs.
class DebuggerAttachment {
  public:
    DebuggerAttachment(Host& host, lua_State* L)
        : debugger_(host.observer ? host.observer->debugger() : nullptr) {
        if (debugger_) debugger_->attach(host, L);
    }
    ~DebuggerAttachment() {
        if (debugger_) debugger_->detach();
    }
    DebuggerAttachment(const DebuggerAttachment&) = delete;
    DebuggerAttachment& operator=(const DebuggerAttachment&) = delete;

  private:
    debug::Debugger* debugger_;
};

}  // namespace

int16_t interpreter_main(Host& host) {
    devlib::Device d = host.device();
    place_work_buffers(host);

    host.contrast_level_found = devlib::scr_heldcontrast(d);
    host.saved_contrast = devlib::scr_getcontrast(d);
    devlib::scr_setcontrast(d, RUN_CONTRAST);
    seed_script_random(host);
    silence_vectors(host);

    const bool launched = launch_marker_present(host);
    read_chunk_location(host);
    if (!launched) report_missing_launch(host);
    copy_slot_tables(host);

    lua_State* L = host_newstate(host);
    if (!L) {
        console_printf(host, "cannot create state: not enough memory");
        return 0;
    }
    install_vm_hooks(host, L);
    open_libraries(L);
    lua_gc(L, LDEV_GCSETMEMLIMIT, MEMORY_LIMIT_KB);

    ScriptErrorWatch watch(host.observer, L);
    int status = load_chunk(host, L);
    watch.returned(status, true);
    if (status == 0) {
        ScriptProfileWatch profile(host, L);
        DebuggerAttachment debugging(host, L);
        status = lua_pcall(L, 0, LUA_MULTRET, 0);
        watch.returned(status, false);
    }
    watch.stop();
    host.bus.exit_path_begins();  // the front end keeps the script's last picture

    if (host.mode.mono == 0) devlib::scr_setmode(d, 0);
    if (status != 0) {
        const char* text = lua_tostring(L, -1);  // strings and numbers; nothing else has text
        console_printf(host, "%s", text ? text : "(null)");
        lua_pop(L, 1);
        devlib::sys_wait(d, ERROR_MESSAGE_WAIT);
    }
    host_closestate(host);
    host_exit(host, 0);
}

}  // namespace interpreter
