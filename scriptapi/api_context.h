#pragma once
// What the script functions share with the interpreter. The interpreter owns every item
// (they are variables of its data segment); before it opens the script library it makes
// one InterpreterContext that refers to them and hands it to the Lua state with
// set_interpreter_context. Every script function finds it again with interpreter_context.

#include <array>
#include <cstdint>
#include <span>

#include "devlib/device.h"
#include "devlib/handoff_map.h"
#include "devlib/screen.h"
#include "platform/memory/far_ptr.h"

struct lua_State;

namespace scriptapi {

using devlib::PICTURE_SLOT_COUNT;
using devlib::SAVE_SLOT_COUNT;

class ArgumentWarnings;

// The interpreter's host services that script functions call.
class ScriptHost {
  public:
    virtual ~ScriptHost() = default;
    // Formats into the console buffer and writes it with DOS function 0x09; returns the
    // number of characters produced.
    virtual int console_printf(const char* format, ...) = 0;
    // Puts the device back as it was found and ends the program with return code 0.
    [[noreturn]] virtual void host_exit(int16_t code) = 0;
};

struct InterpreterContext {
    devlib::Device device;                  // the bus and the interpreter's mode state
    const devlib::PlaneSaves& plane_saves;  // where the back planes are saved
    ScriptHost& host;
    // Slot pointers (segment, offset) copied from the launch block; 0, 0: absent.
    std::span<const platform::FarPtr, PICTURE_SLOT_COUNT> picture_slots;
    std::span<const platform::FarPtr, SAVE_SLOT_COUNT> save_slots;
    uint32_t& random_seed;
    // When set, the functions report the bad arguments they absorb (see
    // argument_warnings.h); set before the library is opened.
    ArgumentWarnings* warnings = nullptr;
};

// The context is kept in the core's device state (the host's pointer), where it takes none
// of the device's heap; set it before any script function runs.
void set_interpreter_context(lua_State* L, InterpreterContext* context);
InterpreterContext& interpreter_context(lua_State* L);

}  // namespace scriptapi
