#include "interpreter/host/console.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <span>
#include <string_view>

#include "devlib/dos_calls.h"
#include "platform/memory/device_map.h"

namespace interpreter {

namespace {
constexpr uint8_t DOS_PRINT_STRING = 0x09;
constexpr uint8_t DOS_TERMINATOR = '$';
constexpr uint32_t CONSOLE_BUFFER = platform::linear(devlib::CONSOLE_BUFFER_SEG, 0);

// The console buffer inside the work file, printed by DOS from device memory.
void print_from_work_file(Host& host, std::span<const uint8_t> text) {
    host.mem().write_block(CONSOLE_BUFFER, text);
    host.mem().write8(CONSOLE_BUFFER + uint32_t(text.size()), DOS_TERMINATOR);
    platform::Registers r;
    r.set_ah(DOS_PRINT_STRING);
    r.ds = devlib::CONSOLE_BUFFER_SEG;
    r.dx = 0;
    host.bus.interrupt(platform::VECTOR_DOS, r);
}

// Without the work file in place the buffer is the interpreter's own scratch memory,
// which DOS cannot read; the text goes to the same console one character at a time,
// cut at its first "$" as function 0x09 cuts it.
void print_from_own_buffer(Host& host, std::span<const uint8_t> text) {
    const auto end = std::find(text.begin(), text.end(), DOS_TERMINATOR);
    devlib::dos_write(host.bus, text.first(size_t(end - text.begin())));
}
}  // namespace

int console_vprintf(Host& host, const char* format, va_list args) {
    std::array<char, devlib::CONSOLE_BUFFER_CHARS + 1> text;
    const int produced = std::vsnprintf(text.data(), text.size(), format, args);
    if (produced <= 0) return 0;
    const size_t stored = std::min<size_t>(size_t(produced), devlib::CONSOLE_BUFFER_CHARS);
    const auto bytes = std::span(reinterpret_cast<const uint8_t*>(text.data()), stored);
    if (host.work_file_in_place)
        print_from_work_file(host, bytes);
    else
        print_from_own_buffer(host, bytes);
    return produced;
}

int console_printf(Host& host, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int n = console_vprintf(host, format, args);
    va_end(args);
    return n;
}

}  // namespace interpreter
