#pragma once
// VALDRUNE as a process of the machine. Its data segment is the Host record, made anew
// for every run. Started from its file by DOS exec, it first runs its loader stub and
// its start-up in the code image the machine keeps in place; run directly (a test
// handing the machine the program), it has no file and starts at interpreter_main.

#include <memory>

#include "interpreter/diagnostics/script_observer.h"
#include "interpreter/host/host.h"
#include "interpreter/image/rxe_stub.h"
#include "platform/machine/program.h"

namespace interpreter {

constexpr const char* INTERPRETER_NAME = "VALDRUNE";

class Interpreter : public platform::Program {
  public:
    // `new_state`: how each run makes its Lua state (default luaL_newstate); tests give
    // it less room than the device has.
    // `observer`: a host tool that hears of the error that ends a script and, when it
    // asks, of the bad arguments script functions absorb; none by default.
    explicit Interpreter(lua_State* (*new_state)() = nullptr, ScriptObserver* observer = nullptr)
        : new_state_(new_state), observer_(observer) {}

    std::string name() const override { return INTERPRETER_NAME; }
    // Arguments are ignored: everything the interpreter needs lies in memory.
    int main(platform::Machine& machine, const std::vector<std::string>& argv) override;

    // The data of the run in progress (or of the last one); none before the first.
    Host* host() { return host_.get(); }

  private:
    void run_in_place(platform::ProgramBus bus, const platform::ProcessStart& start);

    RxeStub stub_;  // the stub's services stay for the whole run
    std::unique_ptr<Host> host_;
    lua_State* (*new_state_)();
    ScriptObserver* observer_;
};

}  // namespace interpreter
