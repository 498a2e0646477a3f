#pragma once
// A read-only Lua expression evaluated on the host over the values of a stopped run:
// breakpoint conditions and the debugger's evaluate. Names, field access, numbers with
// the device's 32-bit float arithmetic, strings, .., comparisons, and/or/not, #. It
// calls nothing and makes nothing in the Lua state; strings it builds live in `strings'.

#include <deque>
#include <string>
#include <string_view>

#include "interpreter/core/ldevdebug.h"

namespace interpreter::debug {

class ExpressionScope {
  public:
    virtual ~ExpressionScope() = default;
    // A local of the paused function, else an upvalue, else a global; nil when none.
    virtual LdevDebugValue name(std::string_view name) const = 0;
    // table[key], raw; nil when absent.
    virtual LdevDebugValue field(const LdevDebugValue& table, const LdevDebugValue& key) const = 0;
    virtual int length(const LdevDebugValue& table) const = 0;
    virtual unsigned precision() const = 0;
};

struct ExpressionResult {
    bool ok = false;
    LdevDebugValue value;  // a string's bytes may lie in the caller's `strings'
    std::string error;
};

ExpressionResult evaluate_expression(std::string_view text, const ExpressionScope& scope,
                                     std::deque<std::string>& strings);

// Lua's truth: all but nil and false.
bool is_true(const LdevDebugValue& v);

}  // namespace interpreter::debug
