// Strings a script hands to the blitter (__dev.bitmap, in grey and in mono mode) and to
// g.misc("map", s), drawn at any column and row: whatever their bytes and length, the
// drawing stays inside the screen memory the script owns, so the store above it stays
// sound.
//
// Input: a flags byte (bit 0: mono mode, bit 1: also load the string as a grey picture),
// two 16-bit little-endian column and row pairs (two bitmaps are drawn), then the string.
#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/run/script_source.h"
#include "fuzz/device_run.h"
#include "fuzz/fuzz_targets.h"

namespace fuzz {

namespace {

constexpr size_t PARAMETER_BYTES = 9;
constexpr size_t MAX_STRING_BYTES = 16384;  // well past a grey picture's 3072

// The script's two string constants are placeholders that each input replaces in the
// compiled chunk, so the script is compiled once.
constexpr std::string_view PARAMETERS_MARK = "@@parameters@@";
constexpr std::string_view STRING_MARK = "@@string@@";

constexpr const char* SCRIPT = R"(
local p, s = "@@parameters@@", "@@string@@"
local function byte(i) return string.byte(p, i) or 0 end
local function word(i)
  local v = byte(i) + 256 * byte(i + 1)
  if v >= 32768 then v = v - 65536 end
  return v
end
local flags = byte(1)
g.setcolor(flags % 2 == 0)
__dev.setx(word(2))
__dev.bitmap(word(4), s)
if flags % 4 >= 2 then g.misc("map", s) end
__dev.show()
__dev.setx(word(6))
__dev.bitmap(word(8), s)
__dev.show()
g.setcolor(false)
)";

const std::vector<uint8_t>& script_chunk() {
    static const std::vector<uint8_t> chunk = [] {
        auto compiled = app::compile_source(SCRIPT, "bitmap_strings.lua");
        if (!compiled) throw std::runtime_error(compiled.fault().message);
        return *compiled;
    }();
    return chunk;
}

void put_length(std::vector<uint8_t>& out, size_t length_with_nul) {
    out.push_back(uint8_t(length_with_nul));
    out.push_back(uint8_t(length_with_nul >> 8));
}

// A chunk's string constant: its 16-bit length (the closing zero counted), its bytes
// and the zero.
std::vector<uint8_t> with_string_constant(const std::vector<uint8_t>& chunk, std::string_view mark,
                                          std::span<const uint8_t> value) {
    std::vector<uint8_t> pattern;
    put_length(pattern, mark.size() + 1);
    pattern.insert(pattern.end(), mark.begin(), mark.end());
    pattern.push_back(0);
    const auto at = std::search(chunk.begin(), chunk.end(), pattern.begin(), pattern.end());
    if (at == chunk.end()) throw std::logic_error("placeholder missing from the chunk");
    std::vector<uint8_t> out(chunk.begin(), at);
    put_length(out, value.size() + 1);
    out.insert(out.end(), value.begin(), value.end());
    out.push_back(0);
    out.insert(out.end(), at + std::ptrdiff_t(pattern.size()), chunk.end());
    return out;
}

}  // namespace

void fuzz_bitmap_strings(FuzzInput input) {
    const FuzzInput parameters = input.first(std::min(input.size(), PARAMETER_BYTES));
    FuzzInput text = input.subspan(parameters.size());
    text = text.first(std::min(text.size(), MAX_STRING_BYTES));
    const std::vector<uint8_t> chunk = with_string_constant(
        with_string_constant(script_chunk(), PARAMETERS_MARK, parameters), STRING_MARK, text);
    const auto machine = run_chunk_on_device(chunk);
    fuzz_check(machine != nullptr, "the script did not fit into the store");
    check_store_sound(*machine);
}

}  // namespace fuzz
