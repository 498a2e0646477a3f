/*
 * Parses a Lua expression into a tree of nodes and evaluates that tree on values read through an
 * ExpressionScope, without running any Lua code. Lexer cuts the text into tokens, Parser looks one
 * token ahead and builds the tree by operator priority, and Evaluator walks it recursively.
 * Parsing and evaluating are separate, so a tree can be kept and evaluated again in another scope.
 * Failures in all three travel as EvalError and are turned into an error text at the two public
 * entries, the ParsedExpression constructor and evaluate_expression. Strings made on the way live
 * in a deque the caller owns, and results point into it.
 */
#include "interpreter/debug/expression.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <optional>
#include <stdexcept>

#include "interpreter/core/ldevnum.h"
#include "interpreter/debug/value_text.h"
#include "lua.h"

namespace interpreter::debug {

// Lua's truth: nil and false are false and the rest is true, including 0 and the empty string.
// `and', `or' and `not' below decide by it.
bool is_true(const LdevDebugValue& v) {
    return !(v.type == LUA_TNIL || (v.type == LUA_TBOOLEAN && !v.boolean));
}

namespace {

// Carries the message shown to the user. Other exceptions, such as a failed allocation, are not
// caught here and reach the caller.
struct EvalError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The words and, or, not, nil, true and false come as Op, so the parser tests them with is_op just
// like symbols, and they cannot serve as names.
enum class Tok { End, Name, Number, String, Op };

struct Token {
    Tok kind = Tok::End;
    std::string text;  // name, operator, or a string's bytes
    float number = 0;
};

// Reads the text through a view, so the text must outlive the parse. Tokens copy what they need,
// so a finished tree no longer refers to it.
class Lexer {
  public:
    explicit Lexer(std::string_view s) : s_(s) {}

    // Gives one token per call and, once the text is used up, End on each further call. Characters
    // are cast to unsigned char because the <cctype> functions are undefined for negative values.
    Token next() {
        while (at_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[at_]))) ++at_;
        Token t;
        if (at_ >= s_.size()) return t;
        const char c = s_[at_];
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            size_t start = at_;
            while (at_ < s_.size() &&
                   (std::isalnum(static_cast<unsigned char>(s_[at_])) || s_[at_] == '_'))
                ++at_;
            t.text = std::string(s_.substr(start, at_ - start));
            const bool word = t.text == "and" || t.text == "or" || t.text == "not" ||
                              t.text == "nil" || t.text == "true" || t.text == "false";
            t.kind = word ? Tok::Op : Tok::Name;
            return t;
        }
        // A dot starts a number when a digit follows it: `.5' is a number, `t.x' gives a dot
        // operator. In `a..5' the first dot is followed by another dot, so it reads as `..' and
        // then 5.
        if (std::isdigit(static_cast<unsigned char>(c)) ||
            (c == '.' && at_ + 1 < s_.size() &&
             std::isdigit(static_cast<unsigned char>(s_[at_ + 1]))))
            return number();
        if (c == '"' || c == '\'') return string(c);
        // The first match wins, so the two-character operators must stand before their
        // one-character beginnings; with `<' ahead of `<=', `a<=b' would split into `<' and a
        // stray `='.
        static const char* const ops[] = {"==", "~=", "<=", ">=", "..", "+", "-", "*", "/", "%",
                                          "^",  "#",  "<",  ">",  ".",  "[", "]", "(", ")"};
        for (const char* op : ops) {
            std::string_view o(op);
            if (s_.substr(at_, o.size()) == o) {
                at_ += o.size();
                t.kind = Tok::Op;
                t.text = std::string(o);
                return t;
            }
        }
        throw EvalError(std::string("unexpected symbol near '") + c + "'");
    }

  private:
    // Takes the longest run that could belong to a number and leaves judging it to the conversion,
    // so `3x' is one malformed number and not 3 followed by a name. `1..2' is swallowed whole in
    // the same way; a concatenation needs a space after the 1. Looking at s_[at_ - 1] is in range
    // because the run starts with a digit or a dot, never a sign.
    Token number() {
        size_t start = at_;
        while (at_ < s_.size() &&
               (std::isalnum(static_cast<unsigned char>(s_[at_])) || s_[at_] == '.' ||
                ((s_[at_] == '-' || s_[at_] == '+') && (s_[at_ - 1] == 'e' || s_[at_ - 1] == 'E'))))
            ++at_;
        Token t;
        t.kind = Tok::Number;
        t.text = std::string(s_.substr(start, at_ - start));
        if (!ldev_text_to_number(t.text.c_str(), &t.number))
            throw EvalError("malformed number near '" + t.text + "'");
        return t;
    }

    // Called with at_ on the opening quote. The other kind of quote may stand inside unescaped,
    // and the text may hold zero bytes, so its size counts and not a terminator.
    Token string(char quote) {
        Token t;
        t.kind = Tok::String;
        ++at_;
        while (true) {
            if (at_ >= s_.size()) throw EvalError("unfinished string");
            char c = s_[at_++];
            if (c == quote) break;
            if (c != '\\') {
                t.text += c;
                continue;
            }
            if (at_ >= s_.size()) throw EvalError("unfinished string");
            c = s_[at_++];
            switch (c) {
                case 'n':
                    t.text += '\n';
                    break;
                case 't':
                    t.text += '\t';
                    break;
                case 'r':
                    t.text += '\r';
                    break;
                case 'a':
                    t.text += '\a';
                    break;
                case 'b':
                    t.text += '\b';
                    break;
                case 'f':
                    t.text += '\f';
                    break;
                case 'v':
                    t.text += '\v';
                    break;
                default:
                    // Up to three decimal digits: `\065' goes 0, 6, 65 and gives `A', while
                    // `\1234' takes 123 and leaves the 4 as an ordinary character.
                    if (std::isdigit(static_cast<unsigned char>(c))) {
                        int code = c - '0';
                        for (int k = 0; k < 2 && at_ < s_.size() &&
                                        std::isdigit(static_cast<unsigned char>(s_[at_]));
                             ++k)
                            code = code * 10 + (s_[at_++] - '0');
                        if (code > 255) throw EvalError("escape sequence too large");
                        t.text += static_cast<char>(code);
                    } else {
                        // An unknown escape stands for the character itself, which is how `\\' and
                        // the escaped quotes work.
                        t.text += c;
                    }
            }
        }
        return t;
    }

    std::string_view s_;
    size_t at_ = 0;
};

// An operator is taken while its left priority is above the current limit, and its right priority
// becomes the limit for its right operand. Equal numbers group to the left, a smaller right one
// groups to the right.
struct Priority {
    int left, right;
};

// In `a - b - c' the operand after the first minus is parsed with limit 6, the second minus has
// left 6 and is not taken there, so the result is (a - b) - c. In `2 ^ 3 ^ 2' the limit is 9 and
// the second `^' has 10, so it is 2 ^ (3 ^ 2).
std::optional<Priority> binary_priority(const Token& t) {
    if (t.kind != Tok::Op) return std::nullopt;
    const std::string& o = t.text;
    if (o == "+" || o == "-") return Priority{6, 6};
    if (o == "*" || o == "/" || o == "%") return Priority{7, 7};
    if (o == "^") return Priority{10, 9};
    if (o == "..") return Priority{5, 4};
    if (o == "==" || o == "~=" || o == "<" || o == "<=" || o == ">" || o == ">=")
        return Priority{3, 3};
    if (o == "and") return Priority{2, 2};
    if (o == "or") return Priority{1, 1};
    return std::nullopt;
}
// Between `*' (7) and `^' (10): `-2 ^ 2' is -(2 ^ 2), while `-a * b' is (-a) * b.
constexpr int UNARY_PRIORITY = 8;

// Nesting deeper than this is refused when parsed, so that neither the parser nor the
// evaluation (both recursive) can run the host's stack out.
constexpr int MAX_DEPTH = 200;

}  // namespace

// Each node owns its operands and its text. Index keeps the table in `a' and the key in `b'; Unary
// uses `a' alone. `depth' is the height of the tree below and including the node, a leaf being 1.
struct ParsedExpression::Node {
    enum class Kind { Constant, Name, Index, Unary, Binary, And, Or };
    Kind kind = Kind::Constant;
    LdevDebugValue constant;  // Constant; a string's bytes are in `text'
    std::string text;         // Name: the name; Unary/Binary: the operator; a string constant
    std::unique_ptr<Node> a, b;
    int depth = 1;
};

namespace {

using Node = ParsedExpression::Node;
using NodePtr = std::unique_ptr<Node>;

class Parser {
  public:
    // Loads the first token, as the other methods expect tok_ to be the next one not yet used. It
    // can therefore already throw on a bad first symbol.
    explicit Parser(std::string_view text) : lex_(text) { advance(); }

    NodePtr run() {
        NodePtr n = subexpr(0, 0);
        // The whole text must be one expression: `a b' parses `a' and is then refused at `b'
        // instead of quietly giving a.
        if (tok_.kind != Tok::End) throw EvalError("unexpected '" + tok_.text + "'");
        return n;
    }

  private:
    void advance() { tok_ = lex_.next(); }
    bool is_op(const char* op) const { return tok_.kind == Tok::Op && tok_.text == op; }
    void expect(const char* op) {
        if (!is_op(op)) throw EvalError(std::string("'") + op + "' expected");
        advance();
    }
    static void check_depth(int depth) {
        if (depth > MAX_DEPTH) throw EvalError("expression nested too deeply");
    }

    // The height is checked here besides the nesting in subexpr, because a chain like 1+1+1 is
    // read by a loop: nesting stays low while each operator puts the tree so far one level deeper
    // on the left. The three constants here give a height of 3; a chain of 200 operators would
    // give 201 and is refused.
    static NodePtr make(Node::Kind kind, std::string text, NodePtr a, NodePtr b = nullptr) {
        auto n = std::make_unique<Node>();
        n->kind = kind;
        n->text = std::move(text);
        n->depth = 1 + std::max(a ? a->depth : 0, b ? b->depth : 0);
        check_depth(n->depth);
        n->a = std::move(a);
        n->b = std::move(b);
        return n;
    }
    static NodePtr constant(LdevDebugValue v, std::string text = {}) {
        auto n = std::make_unique<Node>();
        n->constant = v;
        n->text = std::move(text);
        return n;
    }

    // Parses an operand and then every following operator that binds tighter than `limit'; 0
    // accepts all of them, since the lowest left priority is 1. `nesting' counts the recursion of
    // the parser itself and stops a run of `(' or `not' before any node is made.
    NodePtr subexpr(int limit, int nesting) {
        check_depth(nesting);
        NodePtr v;
        if (is_op("not") || is_op("-") || is_op("#")) {
            std::string op = tok_.text;
            advance();
            v = make(Node::Kind::Unary, std::move(op), subexpr(UNARY_PRIORITY, nesting + 1));
        } else {
            v = primary(nesting);
        }
        for (auto p = binary_priority(tok_); p && p->left > limit; p = binary_priority(tok_)) {
            std::string op = tok_.text;
            advance();
            NodePtr right = subexpr(p->right, nesting + 1);
            // Must be chosen before `op' is moved into the node. And and Or get kinds of their own
            // because their right side may have to stay unevaluated.
            const Node::Kind kind = op == "and"  ? Node::Kind::And
                                    : op == "or" ? Node::Kind::Or
                                                 : Node::Kind::Binary;
            v = make(kind, std::move(op), std::move(v), std::move(right));
        }
        return v;
    }

    // A number, nil, true or false returns without suffixes, so `5[1]' is refused as an unexpected
    // `[' by run. Strings, names and parentheses may be followed by an index.
    NodePtr primary(int nesting) {
        NodePtr v;
        switch (tok_.kind) {
            case Tok::Number: {
                LdevDebugValue n;
                n.type = LUA_TNUMBER;
                n.number = tok_.number;
                advance();
                return constant(n);
            }
            case Tok::String: {
                LdevDebugValue s;
                s.type = LUA_TSTRING;
                v = constant(s, tok_.text);
                advance();
                return suffixes(std::move(v), nesting);
            }
            case Tok::Name:
                v = make(Node::Kind::Name, tok_.text, nullptr);
                advance();
                return suffixes(std::move(v), nesting);
            case Tok::Op:
                if (is_op("nil") || is_op("true") || is_op("false")) {
                    LdevDebugValue c;
                    // For nil the value stays as default-constructed. The token must be read
                    // before advance replaces it.
                    if (!is_op("nil")) {
                        c.type = LUA_TBOOLEAN;
                        c.boolean = is_op("true");
                    }
                    advance();
                    return constant(c);
                }
                if (is_op("(")) {
                    advance();
                    v = subexpr(0, nesting + 1);
                    expect(")");
                    return suffixes(std::move(v), nesting);
                }
                throw EvalError("unexpected '" + tok_.text + "'");
            case Tok::End:
                break;
        }
        // Empty or blank text ends here as well: it is an error, not nil.
        throw EvalError("unexpected end of expression");
    }

    // Loops so that `a.b[c]' becomes Index(Index(a, "b"), c), each step wrapping the one before.
    // `a.b' and `a["b"]' build the same node. A `(' here would be a call and is refused while
    // parsing, before anything is read from the state.
    NodePtr suffixes(NodePtr v, int nesting) {
        while (true) {
            NodePtr key;
            if (is_op(".")) {
                advance();
                if (tok_.kind != Tok::Name) throw EvalError("name expected after '.'");
                LdevDebugValue s;
                s.type = LUA_TSTRING;
                key = constant(s, tok_.text);
                advance();
            } else if (is_op("[")) {
                advance();
                key = subexpr(0, nesting + 1);
                expect("]");
            } else if (is_op("(")) {
                throw EvalError("calls are not evaluated");
            } else {
                return v;
            }
            v = make(Node::Kind::Index, {}, std::move(v), std::move(key));
        }
    }

    Lexer lex_;
    Token tok_;
};

// Made afresh for each evaluation, so the string budget in made_bytes_ starts from zero each time.
class Evaluator {
  public:
    Evaluator(const ExpressionScope& scope, std::deque<std::string>& strings)
        : scope_(scope), strings_(strings) {}

    LdevDebugValue eval(const Node& n) {
        switch (n.kind) {
            case Node::Kind::Constant:
                // A string constant is copied into the deque even though the node holds its bytes,
                // so that a result stays valid after the tree is destroyed.
                if (n.constant.type == LUA_TSTRING) return make_string(n.text);
                return n.constant;
            case Node::Kind::Name:
                return scope_.name(n.text);
            case Node::Kind::Index: {
                const LdevDebugValue t = eval(*n.a);
                // The key is evaluated before the table's type is checked, so an error inside the
                // key is the one reported.
                const LdevDebugValue key = eval(*n.b);
                if (t.type != LUA_TTABLE)
                    throw EvalError("attempt to index a " + type_name(t.type) + " value");
                return scope_.field(t, key);
            }
            case Node::Kind::Unary:
                return unary(n.text, eval(*n.a));
            // Gives one of the operands, not a boolean, and skips the right one when the left
            // decides. That makes `t and t.x' give nil for a nil t instead of an indexing error.
            case Node::Kind::And: {
                const LdevDebugValue v = eval(*n.a);
                return is_true(v) ? eval(*n.b) : v;
            }
            case Node::Kind::Or: {
                const LdevDebugValue v = eval(*n.a);
                return is_true(v) ? v : eval(*n.b);
            }
            case Node::Kind::Binary: {
                // A statement of its own because C++ leaves the order of arguments open; this way
                // the left side's error is reported first.
                const LdevDebugValue a = eval(*n.a);
                return binary(n.text, a, eval(*n.b));
            }
        }
        throw EvalError("bad expression");
    }

  private:
    // Stores the text and returns a value pointing at it. This relies on a deque: push_back leaves
    // the existing elements where they are, while a vector could move them and leave earlier
    // values pointing at freed bytes. The budget adds up all strings made in this evaluation,
    // intermediate ones included.
    LdevDebugValue make_string(std::string text) {
        // Far more than the device could hold: a crafted expression that doubles a long
        // string again and again must not take the host's memory.
        constexpr size_t MAX_STRING_BYTES = 1u << 20;
        made_bytes_ += text.size();
        if (made_bytes_ > MAX_STRING_BYTES)
            throw EvalError("the expression makes more than 1 MiB of strings");
        strings_.push_back(std::move(text));
        LdevDebugValue v;
        v.type = LUA_TSTRING;
        v.bytes = strings_.back().c_str();
        v.length = strings_.back().size();
        return v;
    }
    static LdevDebugValue make_number(float x) {
        LdevDebugValue v;
        v.type = LUA_TNUMBER;
        v.number = x;
        return v;
    }
    static LdevDebugValue make_boolean(bool b) {
        LdevDebugValue v;
        v.type = LUA_TBOOLEAN;
        v.boolean = b;
        return v;
    }

    // A string that reads as a number counts as one, as in Lua's arithmetic: "10" + 1 is 11. The
    // bytes are copied to give the conversion a terminated text. Comparisons do not come through
    // here.
    std::optional<float> as_number(const LdevDebugValue& v) {
        if (v.type == LUA_TNUMBER) return v.number;
        if (v.type == LUA_TSTRING) {
            float x = 0;
            std::string text(v.bytes, v.length);
            if (ldev_text_to_number(text.c_str(), &x)) return x;
        }
        return std::nullopt;
    }

    LdevDebugValue unary(const std::string& op, const LdevDebugValue& v) {
        if (op == "not") return make_boolean(!is_true(v));
        if (op == "#") {
            if (v.type == LUA_TSTRING) return make_number(float(v.length));
            if (v.type == LUA_TTABLE) return make_number(float(scope_.length(v)));
            throw EvalError("attempt to get length of a " + type_name(v.type) + " value");
        }
        auto x = as_number(v);
        if (!x)
            throw EvalError("attempt to perform arithmetic on a " + type_name(v.type) + " value");
        return make_number(-*x);
    }

    // Values of different types are never equal, so "1" == 1 is false. Strings are compared by
    // content, since one made here has another address than an equal one in the state; tables,
    // functions and the like by identity, with no __eq.
    static bool raw_equal(const LdevDebugValue& a, const LdevDebugValue& b) {
        if (a.type != b.type) return false;
        switch (a.type) {
            case LUA_TNIL:
                return true;
            case LUA_TBOOLEAN:
                return a.boolean == b.boolean;
            case LUA_TNUMBER:
                return a.number == b.number;
            case LUA_TSTRING:
                return std::string_view(a.bytes, a.length) == std::string_view(b.bytes, b.length);
            default:
                return a.object == b.object;
        }
    }

    // Orders two numbers or two strings, strings byte by byte without regard to locale. The caller
    // swaps the operands for `>' and `>=' rather than negating the result, so a comparison with
    // NaN is false for all four operators.
    bool less(const LdevDebugValue& a, const LdevDebugValue& b, bool or_equal) {
        if (a.type == LUA_TNUMBER && b.type == LUA_TNUMBER)
            return or_equal ? a.number <= b.number : a.number < b.number;
        if (a.type == LUA_TSTRING && b.type == LUA_TSTRING) {
            const int c =
                std::string_view(a.bytes, a.length).compare(std::string_view(b.bytes, b.length));
            return or_equal ? c <= 0 : c < 0;
        }
        if (a.type == b.type)
            throw EvalError("attempt to compare two " + type_name(a.type) + " values");
        throw EvalError("attempt to compare " + type_name(a.type) + " with " + type_name(b.type));
    }

    // Numbers are joined with the precision the scope gives, nil and booleans are refused.
    std::string piece(const LdevDebugValue& v) {
        if (v.type == LUA_TSTRING) return std::string(v.bytes, v.length);
        if (v.type == LUA_TNUMBER) return number_text(v.number, scope_.precision());
        throw EvalError("attempt to concatenate a " + type_name(v.type) + " value");
    }

    LdevDebugValue binary(const std::string& op, const LdevDebugValue& a, const LdevDebugValue& b) {
        if (op == "==") return make_boolean(raw_equal(a, b));
        if (op == "~=") return make_boolean(!raw_equal(a, b));
        if (op == "<") return make_boolean(less(a, b, false));
        if (op == "<=") return make_boolean(less(a, b, true));
        if (op == ">") return make_boolean(less(b, a, false));
        if (op == ">=") return make_boolean(less(b, a, true));
        if (op == "..") return make_string(piece(a) + piece(b));
        auto x = as_number(a), y = as_number(b);
        if (!x || !y) {
            // The left operand is blamed first: when x holds a number, b must be the one that
            // failed.
            const LdevDebugValue& bad = x ? b : a;
            throw EvalError("attempt to perform arithmetic on a " + type_name(bad.type) + " value");
        }
        // Each operation rounds to 32 bits, as the device's numbers do.
        volatile float r = 0;
        // Division is plain float division, so dividing by zero gives an infinity or NaN and no
        // error. The last branch is `^', the one binary operator left at that point.
        if (op == "+")
            r = *x + *y;
        else if (op == "-")
            r = *x - *y;
        else if (op == "*")
            r = *x * *y;
        else if (op == "/")
            r = *x / *y;
        else if (op == "%")
            r = math_mod(*x, *y);
        else
            r = math_pow(*x, *y);
        return make_number(r);
    }

    const ExpressionScope& scope_;
    std::deque<std::string>& strings_;
    size_t made_bytes_ = 0;
};

}  // namespace

// Does not throw for bad text: the error is kept and evaluate_expression hands it out each time.
ParsedExpression::ParsedExpression(std::string_view text) {
    try {
        root_ = Parser(text).run();
    } catch (const EvalError& e) {
        error_ = e.what();
    }
}
// Defined here because Node is complete in this file and not where it is merely declared; deleting
// a tree needs the full type.
ParsedExpression::~ParsedExpression() = default;
ParsedExpression::ParsedExpression(ParsedExpression&&) noexcept = default;
ParsedExpression& ParsedExpression::operator=(ParsedExpression&&) noexcept = default;

// Appends to `strings' and never clears it. A string result points into the deque, so the caller
// must keep it as long as the value is used, and empty it between evaluations if it is not to
// grow.
ExpressionResult evaluate_expression(const ParsedExpression& parsed, const ExpressionScope& scope,
                                     std::deque<std::string>& strings) {
    ExpressionResult result;
    if (!parsed.ok()) {
        result.error = parsed.error();
        return result;
    }
    try {
        result.value = Evaluator(scope, strings).eval(*parsed.root_);
        // Set after eval has returned, so a thrown error does not mark the result as good.
        result.ok = true;
    } catch (const EvalError& e) {
        result.error = e.what();
    }
    return result;
}

ExpressionResult evaluate_expression(std::string_view text, const ExpressionScope& scope,
                                     std::deque<std::string>& strings) {
    // The parsed tree is a temporary that dies with this statement; the result may outlive it
    // because its strings were copied to `strings'.
    return evaluate_expression(ParsedExpression(text), scope, strings);
}

}  // namespace interpreter::debug
