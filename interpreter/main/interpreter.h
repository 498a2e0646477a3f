#pragma once
// VALDRUNE as a process of the machine. Its data segment is the Host record, made anew
// for every run.

#include <memory>

#include "interpreter/host/host.h"
#include "platform/machine/program.h"

namespace interpreter {

constexpr const char* INTERPRETER_NAME = "VALDRUNE";

class Interpreter : public platform::Program {
  public:
    std::string name() const override { return INTERPRETER_NAME; }
    // Arguments are ignored: everything the interpreter needs lies in memory.
    int main(platform::Machine& machine, const std::vector<std::string>& argv) override;

    // The data of the run in progress (or of the last one); none before the first.
    Host* host() { return host_.get(); }

  private:
    std::unique_ptr<Host> host_;
};

}  // namespace interpreter
