#pragma once
// How the machine's loader knows the interpreter's file "VALDRUNE.EXE" until the
// run-in-place image exists: a file whose first bytes are INTERPRETER_FILE_MARKER, the
// 16 characters "NIMBARO VALDRUNE" followed by a line feed and the byte 0x1A, is the
// interpreter. Whatever follows the marker is not read. Whoever builds the machine
// registers the format with the program it should start:
//
//     machine.add_format(interpreter::interpreter_file_format(
//         [] { return std::make_unique<interpreter::Interpreter>(); }));
//
// A stand-in file is written with write_interpreter_stand_in(path).

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <span>

#include "platform/machine/program.h"

namespace interpreter {

constexpr std::array<uint8_t, 18> INTERPRETER_FILE_MARKER = {
    'N', 'I', 'M', 'B', 'A', 'R', 'O', ' ', 'V', 'A', 'L', 'D', 'R', 'U', 'N', 'E', '\n', 0x1A};
constexpr const char* INTERPRETER_FILE_FORMAT = "valdrune-marker";

inline bool is_interpreter_file(std::span<const uint8_t> file) {
    return file.size() >= INTERPRETER_FILE_MARKER.size() &&
           std::equal(INTERPRETER_FILE_MARKER.begin(), INTERPRETER_FILE_MARKER.end(), file.begin());
}

inline platform::ExecutableFormat interpreter_file_format(
    std::function<std::unique_ptr<platform::Program>()> make) {
    return platform::ExecutableFormat{INTERPRETER_FILE_FORMAT, is_interpreter_file,
                                      std::move(make)};
}

inline bool write_interpreter_stand_in(const std::filesystem::path& path) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(INTERPRETER_FILE_MARKER.data()),
              std::streamsize(INTERPRETER_FILE_MARKER.size()));
    return bool(out);
}

}  // namespace interpreter
