#pragma once
// Where a script's device time went: the instructions charged and the time waited,
// summed per Lua function and per source line from the samples the interpreter gives
// at its safe points and halts. Printed as a table with shares, or written in the
// callgrind format that profile viewers read (self costs, in device microseconds).

#include <cstdint>
#include <map>
#include <string>
#include <tuple>

#include "interpreter/diagnostics/script_observer.h"

namespace app {

struct ProfileCost {
    uint64_t instruction_ns = 0;
    uint64_t wait_ns = 0;
    uint64_t total() const { return instruction_ns + wait_ns; }
};

class ScriptProfile {
  public:
    void add(const interpreter::ScriptFrame& where, uint64_t instruction_ns, uint64_t wait_ns);

    bool empty() const { return total_.total() == 0; }
    ProfileCost total() const { return total_; }

    // The `rows' costliest functions and lines, each with its share of the whole.
    std::string table(size_t rows = 10) const;
    std::string callgrind() const;

  private:
    // A function is its chunk's source and the line it is defined on; its name is the
    // one its callers used most recently.
    using FunctionKey = std::pair<std::string, int>;
    using LineKey = std::tuple<std::string, int, int>;  // source, line defined, line
    struct Function {
        std::string name;
        bool main_chunk = false;
        ProfileCost cost;
    };

    std::string function_label(const FunctionKey& key, const Function& f) const;

    std::map<FunctionKey, Function> functions_;
    std::map<LineKey, ProfileCost> lines_;
    ProfileCost total_;
};

}  // namespace app
