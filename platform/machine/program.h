#pragma once
// Programs are processes of the machine: an entry function and the program's own static
// state (the members of its object, standing for its data segment). DOS exit and exec
// unwind the host stack with the exception types below. They do not derive from
// std::exception, and the Lua core catches only its own error type, so they pass
// through every frame of a running program untouched.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace platform {

class Machine;

class Program {
  public:
    virtual ~Program() = default;
    virtual std::string name() const = 0;
    // Returning from main ends the program with the returned status, as the C
    // runtime's start-up does.
    virtual int main(Machine& machine, const std::vector<std::string>& argv) = 0;
};

// DOS function 0x4C: the program ends with this status.
struct ProgramExit {
    uint8_t status;
};

// A successful exec in overlay form: the running program is replaced.
struct ExecRequest {
    std::string format;  // the executable format that recognised the file
    std::string path;
    std::vector<std::string> argv;
    std::vector<uint8_t> file;  // the file's bytes, for the loader
};

// The run went past its deadline in virtual time.
struct RunTimeout {};

// A kind of executable file the machine's loader can start.
struct ExecutableFormat {
    std::string name;
    std::function<bool(std::span<const uint8_t> file)> recognise;
    std::function<std::unique_ptr<Program>()> make;
    // Non-zero: a file that runs in place. The machine keeps the whole file at this
    // segment (offset 0) of its memory, above the file store, before the program starts.
    uint16_t in_place_segment = 0;
};

}  // namespace platform
