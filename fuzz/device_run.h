#pragma once
// Runs on the virtual handheld for the fuzz targets: headless, console discarded (unless
// NIMBARO_FUZZ_CONSOLE is set), the seed ports fixed, every run on a fresh machine and
// stopped by virtual time. Each
// virtual-machine instruction costs FUZZ_INSTRUCTION_NS at the interpreter's safe points,
// so the deadline bounds the instructions a script runs and still leaves room for the
// halts of the launcher's set-up and of the interpreter's error wait.

#include <cstdint>
#include <memory>
#include <span>

#include "platform/machine/machine.h"

namespace fuzz {

// Twenty thousand instructions reach every loader and virtual-machine path a chunk has,
// and keep a run of a long script short enough for many runs a second.
constexpr uint64_t FUZZ_INSTRUCTION_NS = 1'000'000;
constexpr uint64_t FUZZ_DEADLINE_NS = 20'000'000'000;  // at most 20 000 instructions

// A machine for one run, stopped FUZZ_DEADLINE_NS of virtual time after its start.
std::unique_ptr<platform::Machine> fuzz_machine();

// Runs a program and whatever it execs until it ends or its time is up.
void run_until_done(platform::Machine& machine, std::unique_ptr<platform::Program> program,
                    std::vector<std::string> argv);

// The chunk goes into the file area of a fresh store under `name`, then the launcher's own
// hand-off runs for it and execs the interpreter with the script API, as `nimbaro run`
// does. Returns the machine as the run left it, or nothing when the store has no room
// for the chunk.
std::unique_ptr<platform::Machine> run_chunk_on_device(std::span<const uint8_t> chunk);

// Whatever a program did, the store must stay one that can be written back, or its
// changes (the script's saves) would be lost.
void check_store_sound(platform::Machine& machine);

}  // namespace fuzz
