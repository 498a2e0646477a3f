#include "platform/dos/dos.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/dos/exe_loader.h"
#include "platform/host/host_file.h"
#include "platform/memory/device_map.h"

namespace platform {

namespace {
// DOS function 0x09 stops at "$"; a string without one ends at the segment's end.
constexpr uint32_t PRINT_STRING_LIMIT = 0x10000;

bool same_name(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(uint8_t(x)) == std::toupper(uint8_t(y));
           });
}
}  // namespace

Dos::Dos(Memory& memory, Cpu& cpu, ConsoleSink sink, DriveMap drives, FormatLookup recognise)
    : memory_(memory),
      cpu_(cpu),
      recognise_(std::move(recognise)),
      drives_(std::move(drives)),
      console_(memory, std::move(sink)) {}

void Dos::install() {
    handler_ = cpu_.install_native([this](Registers& r) { service(r); });
    cpu_.set_vector(VECTOR_DOS, handler_.address());
}

void Dos::set_drive(char letter, std::filesystem::path folder) {
    drives_[char(std::toupper(uint8_t(letter)))] = std::move(folder);
}

std::string Dos::read_asciiz(uint32_t address) const {
    std::string s;
    for (uint32_t i = 0; i < 128; ++i) {
        const uint8_t c = memory_.read8(address + i);
        if (c == 0) break;
        s.push_back(char(c));
    }
    return s;
}

// The program's path, then the parameter block's command tail (at ES:BX + 2: a count
// byte and the characters) split at each blank, as the runtime's spawn joined them.
std::vector<std::string> Dos::exec_arguments(const Registers& r, const std::string& path) const {
    std::vector<std::string> argv{path};
    const FarPtr tail = FarPtr::from_dword(memory_.read32(linear(r.es, r.bx) + 2));
    const uint8_t count = memory_.read8(tail.linear());
    if (count == 0) return argv;
    std::string text;
    for (uint32_t i = 1; i <= count; ++i) text.push_back(char(memory_.read8(tail.linear() + i)));
    if (text.front() == ' ') text.erase(0, 1);
    size_t start = 0;
    for (;;) {
        const size_t blank = text.find(' ', start);
        argv.push_back(text.substr(start, blank == std::string::npos ? blank : blank - start));
        if (blank == std::string::npos) return argv;
        start = blank + 1;
    }
}

void Dos::service(Registers& r) {
    Memory& memory = memory_;
    switch (r.ah()) {
        case 0x02: {  // character output: DL
            const uint8_t c = r.dl();
            console_.write(std::span(&c, 1));
            break;
        }
        case 0x09: {  // print string at DS:DX up to "$"
            // Copied out first: the console draws into memory the text may lie in.
            const uint32_t start = linear(r.ds, r.dx);
            print_text_.clear();
            if (memory.contiguous(start, PRINT_STRING_LIMIT)) {
                const uint8_t* from = std::as_const(memory).at(start);
                const auto* end =
                    static_cast<const uint8_t*>(std::memchr(from, '$', PRINT_STRING_LIMIT));
                print_text_.assign(from, end ? end : from + PRINT_STRING_LIMIT);
            } else {
                for (uint32_t i = 0; i < PRINT_STRING_LIMIT; ++i) {
                    const uint8_t c = memory.read8(start + i);
                    if (c == '$') break;
                    print_text_.push_back(c);
                }
            }
            console_.write(print_text_);
            r.set_al('$');
            break;
        }
        case 0x25:  // set vector AL to DS:DX
            cpu_.set_vector(r.al(), FarPtr{r.ds, r.dx});
            break;
        case 0x35: {  // get vector AL into ES:BX
            const FarPtr v = cpu_.vector(r.al());
            r.es = v.seg;
            r.bx = v.off;
            break;
        }
        case 0x4B: {  // exec: path at DS:DX, parameter block at ES:BX
            if (r.al() != 0x00) {
                r.set_carry(true);
                r.ax = 1;  // invalid function
                break;
            }
            const std::string path = read_asciiz(linear(r.ds, r.dx));
            const int error = exec(path, exec_arguments(r, path));
            r.set_carry(true);
            // file not found / not enough memory / invalid format
            r.ax = uint16_t(error == ENOENT ? 2 : error == ENOMEM ? 8 : 11);
            break;
        }
        case 0x4C:  // end the program with the status in AL
            exit(r.al());
        default:
            break;
    }
}

void Dos::exit(uint8_t status) {
    throw ProgramExit{status};
}

std::optional<std::filesystem::path> Dos::host_path(const std::string& dos_path) const {
    std::string rest = dos_path;
    char drive = 'C';
    if (rest.size() >= 2 && rest[1] == ':') {
        drive = char(std::toupper(uint8_t(rest[0])));
        rest = rest.substr(2);
    }
    const auto root = drives_.find(drive);
    if (root == drives_.end()) return std::nullopt;

    std::filesystem::path current = root->second;
    size_t pos = 0;
    while (pos <= rest.size()) {
        const size_t next = rest.find_first_of("\\/", pos);
        const std::string part =
            rest.substr(pos, next == std::string::npos ? std::string::npos : next - pos);
        pos = next == std::string::npos ? rest.size() + 1 : next + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") return std::nullopt;  // a DOS path never leaves its drive's folder
        std::error_code ec;
        bool found = false;
        for (const auto& entry : std::filesystem::directory_iterator(current, ec)) {
            if (same_name(entry.path().filename().string(), part)) {
                current = entry.path();
                found = true;
                break;
            }
        }
        if (!found) return std::nullopt;
    }
    return current;
}

int Dos::exec(const std::string& dos_path, const std::vector<std::string>& argv) {
    const auto path = host_path(dos_path);
    if (!path) return ENOENT;
    // No program is larger than the memory it is loaded into.
    HostRead read = host_read_file(path->string(), ADDRESS_SPACE_BYTES, "the device's memory");
    if (!read.ok()) return ENOENT;
    std::vector<uint8_t> file = std::move(read.bytes);
    const ExecutableFormat* format = recognise_ ? recognise_(file) : nullptr;
    if (!format) return ENOEXEC;
    // DOS refuses a file it cannot load before the running program gives up its memory.
    if (const int error = exe_load_error(file, format->in_place_segment)) return error;
    throw ExecRequest{format->name, dos_path, argv, std::move(file)};
}

}  // namespace platform
