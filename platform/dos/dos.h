#pragma once
// The DOS services programs use: int 0x21 functions 0x02 and 0x09 (console output),
// 0x25 and 0x35 (set and get an interrupt vector), 0x4C (end the program) and exec
// 0x4B00 in overlay form. Drive letters map to host folders (a machine setting).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/cpu/cpu.h"
#include "platform/dos/console.h"
#include "platform/machine/program.h"

namespace platform {

using DriveMap = std::map<char, std::filesystem::path>;
// The executable format that recognises a file, if any (the machine's loader knows them).
using FormatLookup = std::function<const ExecutableFormat*(std::span<const uint8_t> file)>;

class Dos {
  public:
    Dos(Memory& memory, Cpu& cpu, ConsoleSink sink, DriveMap drives, FormatLookup recognise);

    void install();
    Console& console() { return console_; }
    const DriveMap& drives() const { return drives_; }
    void set_drive(char letter, std::filesystem::path folder);

    // The services behind functions 0x02/0x09, 0x4C and 0x4B00, for the machine's own
    // tests and tools; programs call them through INT 0x21 (devlib/dos_calls.h). exec does
    // not come back on success (the running program is replaced); on failure it returns
    // the error number (ENOENT, ENOEXEC, ...).
    void write(std::string_view text) { console_.write(text); }
    [[noreturn]] void exit(uint8_t status);
    int exec(const std::string& dos_path, const std::vector<std::string>& argv);

    // The host file a DOS path names, matching names without regard to case.
    std::optional<std::filesystem::path> host_path(const std::string& dos_path) const;

  private:
    void service(Registers& r);
    std::string read_asciiz(uint32_t address) const;
    std::vector<std::string> exec_arguments(const Registers& r, const std::string& path) const;

    Memory& memory_;
    Cpu& cpu_;
    FormatLookup recognise_;
    DriveMap drives_;
    Console console_;
    std::vector<uint8_t> print_text_;  // kept between prints so that a print allocates nothing
    NativeHandle handler_;
};

}  // namespace platform
