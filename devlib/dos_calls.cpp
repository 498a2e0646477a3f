#include "devlib/dos_calls.h"

#include <cerrno>
#include <vector>

#include "platform/machine/program.h"
#include "platform/memory/device_map.h"

namespace devlib {

namespace {
constexpr uint8_t DOS_CHARACTER_OUTPUT = 0x02;
constexpr uint8_t DOS_EXEC = 0x4B;
constexpr uint8_t DOS_EXEC_LOAD_AND_RUN = 0x00;
constexpr uint8_t DOS_EXIT = 0x4C;

// Where dos_exec puts its strings inside the caller's scratch area.
constexpr uint16_t EXEC_PATH_OFF = 0x000;   // ASCIIZ, at most 128 characters
constexpr uint16_t EXEC_BLOCK_OFF = 0x090;  // the 14-byte parameter block
constexpr uint16_t EXEC_TAIL_OFF = 0x0A0;   // count byte, characters, CR
constexpr size_t EXEC_PATH_MAX = 128;
constexpr size_t EXEC_TAIL_MAX = 255;

// DOS's exec error codes, as the runtime turns them back into error numbers.
int runtime_error(uint16_t dos_error) {
    switch (dos_error) {
        case 2:
            return ENOENT;
        case 8:
            return ENOMEM;
        default:
            return ENOEXEC;
    }
}

// Every argument after the program's path, each after one blank, as the runtime's spawn
// builds the command tail.
std::string command_tail(const std::vector<std::string>& argv) {
    std::string tail;
    for (size_t i = 1; i < argv.size(); ++i) tail += " " + argv[i];
    return tail;
}

// Device bytes a call borrows, put back when the call ends however it ends.
class BorrowedBytes {
  public:
    BorrowedBytes(platform::Memory& memory, uint32_t address, uint32_t count)
        : memory_(memory), address_(address), saved_(count) {
        memory_.read_block(address_, saved_);
    }
    ~BorrowedBytes() { memory_.write_block(address_, saved_); }
    BorrowedBytes(const BorrowedBytes&) = delete;
    BorrowedBytes& operator=(const BorrowedBytes&) = delete;

  private:
    platform::Memory& memory_;
    uint32_t address_;
    std::vector<uint8_t> saved_;
};
}  // namespace

void dos_write(platform::ProgramBus bus, std::span<const uint8_t> bytes) {
    for (const uint8_t c : bytes) {
        platform::Registers r;
        r.set_ah(DOS_CHARACTER_OUTPUT);
        r.set_dl(c);
        bus.interrupt(platform::VECTOR_DOS, r);
    }
}

void dos_write(platform::ProgramBus bus, std::string_view text) {
    dos_write(bus, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

void dos_exit(platform::ProgramBus bus, uint8_t status) {
    platform::Registers r;
    r.set_ah(DOS_EXIT);
    r.set_al(status);
    bus.interrupt(platform::VECTOR_DOS, r);
    throw platform::ProgramExit{status};
}

int dos_exec(platform::ProgramBus bus, platform::FarPtr scratch, const std::string& path,
             const std::vector<std::string>& argv) {
    const std::string tail = command_tail(argv);
    if (path.size() > EXEC_PATH_MAX || tail.size() > EXEC_TAIL_MAX) return E2BIG;
    platform::Memory& memory = bus.memory();
    const uint32_t base = scratch.linear();
    BorrowedBytes borrowed(memory, base, DOS_EXEC_SCRATCH_BYTES);

    const auto at = [&](uint16_t off) {
        return platform::FarPtr{scratch.seg, uint16_t(scratch.off + off)};
    };
    memory.write_block(at(EXEC_PATH_OFF).linear(),
                       std::span(reinterpret_cast<const uint8_t*>(path.data()), path.size()));
    memory.write8(at(uint16_t(EXEC_PATH_OFF + path.size())).linear(), 0);

    const platform::FarPtr tail_at = at(EXEC_TAIL_OFF);
    memory.write8(tail_at.linear(), uint8_t(tail.size()));
    memory.write_block(tail_at.linear() + 1,
                       std::span(reinterpret_cast<const uint8_t*>(tail.data()), tail.size()));
    memory.write8(tail_at.linear() + 1 + uint32_t(tail.size()), '\r');

    const uint32_t block = at(EXEC_BLOCK_OFF).linear();
    memory.fill(block, 14, 0);  // no environment of its own, no file control blocks
    memory.write16(block + 2, tail_at.off);
    memory.write16(block + 4, tail_at.seg);

    platform::Registers r;
    r.set_ah(DOS_EXEC);
    r.set_al(DOS_EXEC_LOAD_AND_RUN);
    r.ds = scratch.seg;
    r.dx = at(EXEC_PATH_OFF).off;
    r.es = scratch.seg;
    r.bx = at(EXEC_BLOCK_OFF).off;
    bus.interrupt(platform::VECTOR_DOS, r);
    return runtime_error(r.ax);
}

}  // namespace devlib
