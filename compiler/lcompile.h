// The script compiler: Lua 5.1 source text to a device chunk, on the same
// configured core as the interpreter plus its parser, so that constant
// folding computes what the device computes.
#ifndef lcompile_h
#define lcompile_h

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct CompileResult {
    std::vector<uint8_t> chunk;  // the device chunk; empty on failure
    std::string error;           // "FILE:LINE: message" on failure
    std::string listing;         // every function's code, when asked for
    bool ok() const { return error.empty(); }
};

// `file_name' is the script's file as the compiler is given it. The chunk's
// source name is "@" followed by it, as the device's compiler names a file, so
// compile errors and run-time positions show it as it stands ("games/race.lua:3:";
// a name that itself begins with "=" or "@" keeps that character).
CompileResult compile_script(std::string_view source, const std::string& file_name,
                             bool with_listing = false);

#endif
