#pragma once
// A read-only Lua expression evaluated on the host over the values of a stopped run:
// breakpoint conditions and the debugger's evaluate. Names, field access, numbers with
// the device's 32-bit float arithmetic, strings, .., comparisons, and/or/not, #. It
// calls nothing and makes nothing in the Lua state; strings it builds live in `strings'.

#include <deque>
#include <memory>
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

// An expression parsed once (a breakpoint's condition is parsed when the breakpoint is
// set, not each time its line is reached). One that does not parse keeps the reason.
class ParsedExpression {
  public:
    explicit ParsedExpression(std::string_view text);
    ~ParsedExpression();
    ParsedExpression(ParsedExpression&&) noexcept;
    ParsedExpression& operator=(ParsedExpression&&) noexcept;

    bool ok() const { return root_ != nullptr; }
    const std::string& error() const { return error_; }

    struct Node;

  private:
    friend ExpressionResult evaluate_expression(const ParsedExpression&, const ExpressionScope&,
                                                std::deque<std::string>&);
    std::unique_ptr<Node> root_;
    std::string error_;
};

ExpressionResult evaluate_expression(const ParsedExpression& parsed, const ExpressionScope& scope,
                                     std::deque<std::string>& strings);
ExpressionResult evaluate_expression(std::string_view text, const ExpressionScope& scope,
                                     std::deque<std::string>& strings);

// Lua's truth: all but nil and false.
bool is_true(const LdevDebugValue& v);

}  // namespace interpreter::debug
