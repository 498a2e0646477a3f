#include "interpreter/main/interpreter.h"

#include "interpreter/host/host_exit.h"
#include "interpreter/main/interpreter_main.h"

namespace interpreter {

int Interpreter::main(platform::Machine& machine, const std::vector<std::string>& /*argv*/) {
    host_ = std::make_unique<Host>(machine);
    // The run-time start-up hands the result to host_exit, which ignores it.
    host_exit(*host_, interpreter_main(*host_));
}

}  // namespace interpreter
