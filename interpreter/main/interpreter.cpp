#include "interpreter/main/interpreter.h"

#include "interpreter/host/host_exit.h"
#include "interpreter/image/rxe_layout.h"
#include "interpreter/main/interpreter_main.h"

namespace interpreter {

// The stub hooks the segment services and jumps to the start-up, which loads the data
// segment at its site; the frame handler will load it at its own site.
void Interpreter::run_in_place(platform::ProgramBus bus, const platform::ProcessStart& start) {
    const platform::Registers code_entry = rxe_stub_entry(bus, start, stub_);
    host_->data_segment = rxe_start_up(bus, code_entry);
    host_->mode.data_segment_site = platform::FarPtr{RXE_CODE_SEGMENT, RXE_FRAME_HANDLER_SITE};
}

int Interpreter::main(platform::Machine& machine, const std::vector<std::string>& /*argv*/) {
    const platform::ProgramBus bus(machine);
    host_ = std::make_unique<Host>(bus);
    host_->new_state = new_state_;
    host_->observer = observer_;
    if (const auto& start = bus.process_start()) run_in_place(bus, *start);
    // The run-time start-up hands the result to host_exit, which ignores it.
    host_exit(*host_, interpreter_main(*host_));
}

}  // namespace interpreter
