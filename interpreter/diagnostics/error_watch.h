#pragma once
// Tells the run's observer about the error that ended the script. The core calls the
// watch when an error is raised that only the interpreter's own protected call will
// catch, while the stack still shows where it happened; the watch reads the state there
// (the failure it keeps lives on the host, not in the device's heap) and hands it to the
// observer once the load or the call has returned the error.

#include <optional>

#include "interpreter/diagnostics/script_observer.h"
#include "interpreter/host/lua_api.h"

namespace interpreter {

class ScriptErrorWatch {
  public:
    // Without an observer the watch does nothing at all.
    ScriptErrorWatch(ScriptObserver* observer, lua_State* L);
    ~ScriptErrorWatch();
    ScriptErrorWatch(const ScriptErrorWatch&) = delete;
    ScriptErrorWatch& operator=(const ScriptErrorWatch&) = delete;

    // The load (`loading') or the call of the chunk returned `status'.
    void returned(int status, bool loading);
    // Before the state is closed: errors from then on are not the script's.
    void stop();

  private:
    static void on_error(lua_State* L, void* user, int status);

    ScriptObserver* observer_;
    lua_State* L_;
    std::optional<ScriptFailure> failure_;
};

// What an error being raised in L looks like (the function the watch uses; exposed so
// tests can read a state of their own at an error).
ScriptFailure read_failure(lua_State* L, int status);
// The error's own words as the device prints them: the value raised (a string, a number
// at the run's precision, or what kind of value it is), "error in error handling"; empty
// for a memory error, which has no value.
std::string error_message(lua_State* L, int status);

}  // namespace interpreter
