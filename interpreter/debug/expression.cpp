#include "interpreter/debug/expression.h"

#include <cctype>
#include <optional>
#include <stdexcept>

#include "interpreter/core/ldevnum.h"
#include "interpreter/debug/value_text.h"
#include "lua.h"

namespace interpreter::debug {

bool is_true(const LdevDebugValue& v) {
    return !(v.type == LUA_TNIL || (v.type == LUA_TBOOLEAN && !v.boolean));
}

namespace {

struct EvalError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

enum class Tok { End, Name, Number, String, Op };

struct Token {
    Tok kind = Tok::End;
    std::string text;  // name, operator, or a string's bytes
    float number = 0;
};

class Lexer {
  public:
    explicit Lexer(std::string_view s) : s_(s) {}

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
        if (std::isdigit(static_cast<unsigned char>(c)) ||
            (c == '.' && at_ + 1 < s_.size() &&
             std::isdigit(static_cast<unsigned char>(s_[at_ + 1]))))
            return number();
        if (c == '"' || c == '\'') return string(c);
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
                    if (std::isdigit(static_cast<unsigned char>(c))) {
                        int code = c - '0';
                        for (int k = 0; k < 2 && at_ < s_.size() &&
                                        std::isdigit(static_cast<unsigned char>(s_[at_]));
                             ++k)
                            code = code * 10 + (s_[at_++] - '0');
                        if (code > 255) throw EvalError("escape sequence too large");
                        t.text += static_cast<char>(code);
                    } else {
                        t.text += c;
                    }
            }
        }
        return t;
    }

    std::string_view s_;
    size_t at_ = 0;
};

struct Priority {
    int left, right;
};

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
constexpr int UNARY_PRIORITY = 8;

class Evaluator {
  public:
    Evaluator(std::string_view text, const ExpressionScope& scope, std::deque<std::string>& strings)
        : lex_(text), scope_(scope), strings_(strings) {
        advance();
    }

    LdevDebugValue run() {
        LdevDebugValue v = subexpr(0, true);
        if (tok_.kind != Tok::End) throw EvalError("unexpected '" + tok_.text + "'");
        return v;
    }

  private:
    void advance() { tok_ = lex_.next(); }
    bool is_op(const char* op) const { return tok_.kind == Tok::Op && tok_.text == op; }
    void expect(const char* op) {
        if (!is_op(op)) throw EvalError(std::string("'") + op + "' expected");
        advance();
    }

    LdevDebugValue make_string(std::string text) {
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

    LdevDebugValue subexpr(int limit, bool live) {
        LdevDebugValue v;
        if (is_op("not") || is_op("-") || is_op("#")) {
            const std::string op = tok_.text;
            advance();
            LdevDebugValue operand = subexpr(UNARY_PRIORITY, live);
            if (live) v = unary(op, operand);
        } else {
            v = primary(live);
        }
        for (auto p = binary_priority(tok_); p && p->left > limit; p = binary_priority(tok_)) {
            const std::string op = tok_.text;
            advance();
            if (op == "and" || op == "or") {
                const bool decided = op == "and" ? !is_true(v) : is_true(v);
                LdevDebugValue right = subexpr(p->right, live && !decided);
                if (live && !decided) v = right;
                continue;
            }
            LdevDebugValue right = subexpr(p->right, live);
            if (live) v = binary(op, v, right);
        }
        return v;
    }

    LdevDebugValue primary(bool live) {
        LdevDebugValue v;
        switch (tok_.kind) {
            case Tok::Number:
                v = make_number(tok_.number);
                advance();
                return v;
            case Tok::String:
                v = make_string(tok_.text);
                advance();
                return suffixes(v, live);
            case Tok::Name:
                if (live) v = scope_.name(tok_.text);
                advance();
                return suffixes(v, live);
            case Tok::Op:
                if (is_op("nil") || is_op("true") || is_op("false")) {
                    if (!is_op("nil")) v = make_boolean(is_op("true"));
                    advance();
                    return v;
                }
                if (is_op("(")) {
                    advance();
                    v = subexpr(0, live);
                    expect(")");
                    return suffixes(v, live);
                }
                throw EvalError("unexpected '" + tok_.text + "'");
            case Tok::End:
                break;
        }
        throw EvalError("unexpected end of expression");
    }

    LdevDebugValue suffixes(LdevDebugValue v, bool live) {
        while (true) {
            LdevDebugValue key;
            if (is_op(".")) {
                advance();
                if (tok_.kind != Tok::Name) throw EvalError("name expected after '.'");
                key = make_string(tok_.text);
                advance();
            } else if (is_op("[")) {
                advance();
                key = subexpr(0, live);
                expect("]");
            } else if (is_op("(")) {
                throw EvalError("calls are not evaluated");
            } else {
                return v;
            }
            if (!live) continue;
            if (v.type != LUA_TTABLE)
                throw EvalError("attempt to index a " + type_name(v.type) + " value");
            v = scope_.field(v, key);
        }
    }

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
            const LdevDebugValue& bad = x ? b : a;
            throw EvalError("attempt to perform arithmetic on a " + type_name(bad.type) + " value");
        }
        // Each operation rounds to 32 bits, as the device's numbers do.
        volatile float r = 0;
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

    Lexer lex_;
    Token tok_;
    const ExpressionScope& scope_;
    std::deque<std::string>& strings_;
};

}  // namespace

ExpressionResult evaluate_expression(std::string_view text, const ExpressionScope& scope,
                                     std::deque<std::string>& strings) {
    ExpressionResult result;
    try {
        Evaluator evaluator(text, scope, strings);
        result.value = evaluator.run();
        result.ok = true;
    } catch (const EvalError& e) {
        result.error = e.what();
    }
    return result;
}

}  // namespace interpreter::debug
