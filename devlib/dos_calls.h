#pragma once
// What a program's C runtime asks of DOS, each as a software interrupt 0x21, so a
// program that hooks the vector sees every DOS call the programs make.
//   dos_write  function 0x02 for each byte (any byte, "$" too)
//   dos_exit   function 0x4C
//   dos_exec   function 0x4B00 with a parameter block; the strings it points to lie in
//              memory the caller names for the call and are put back as they were after

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine/program_bus.h"

namespace devlib {

void dos_write(platform::ProgramBus bus, std::string_view text);
void dos_write(platform::ProgramBus bus, std::span<const uint8_t> bytes);

// Ends the program. DOS does not come back from function 0x4C; should a hook of the
// vector swallow the call, the program ends all the same.
[[noreturn]] void dos_exit(platform::ProgramBus bus, uint8_t status);

// Exec in overlay form: does not come back on success (the running program is replaced);
// on failure returns the runtime's error number (ENOENT, ENOEXEC, ENOMEM). The path, the
// parameter block and the command tail (every argument after argv[0], each after one
// blank) are written at `scratch` for the call; those bytes are restored afterwards,
// whichever way the call ends. The scratch area takes DOS_EXEC_SCRATCH_BYTES.
int dos_exec(platform::ProgramBus bus, platform::FarPtr scratch, const std::string& path,
             const std::vector<std::string>& argv);
constexpr uint32_t DOS_EXEC_SCRATCH_BYTES = 0x200;

}  // namespace devlib
