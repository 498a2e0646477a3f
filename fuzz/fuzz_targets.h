#pragma once
// The fuzz targets. Each entry function takes one input of any bytes and must return
// normally: no crash, no access outside what the code owns, no hang, and the invariant
// the target states kept (a broken one throws FuzzFinding). The libFuzzer executables
// call one entry each; the regression test replays the saved inputs through the same
// functions, so a fault once found stays fixed in the normal suite.

#include <array>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string_view>

namespace fuzz {

using FuzzInput = std::span<const uint8_t>;

// An invariant a target checks did not hold: a fault as real as a crash.
class FuzzFinding : public std::logic_error {
  public:
    using std::logic_error::logic_error;
};

inline void fuzz_check(bool holds, const char* what) {
    if (!holds) throw FuzzFinding(what);
}

// A chunk as `nimbaro run X.lc` runs it, for a budget of instructions.
void fuzz_chunk_run(FuzzInput input);
// A store image loaded, then the store routines of `nimbaro store` and the launcher on it.
void fuzz_store_image(FuzzInput input);
// An image file (PNG, PBM, PGM) read and turned into a device picture.
void fuzz_picture_import(FuzzInput input);
// The text of a key-map file and of a --keys script.
void fuzz_key_files(FuzzInput input);
// A string drawn as a bitmap and loaded as a grey picture through a script.
void fuzz_bitmap_strings(FuzzInput input);
// The debug adapter's input: framing, requests and their arguments.
void fuzz_dap_messages(FuzzInput input);

struct FuzzTarget {
    std::string_view name;  // of the executable (fuzz_NAME), the corpus and regression folders
    void (*entry)(FuzzInput);
};

inline constexpr std::array<FuzzTarget, 6> FUZZ_TARGETS = {{
    {"chunk_run", fuzz_chunk_run},
    {"store_image", fuzz_store_image},
    {"picture_import", fuzz_picture_import},
    {"key_files", fuzz_key_files},
    {"bitmap_strings", fuzz_bitmap_strings},
    {"dap_messages", fuzz_dap_messages},
}};

}  // namespace fuzz
