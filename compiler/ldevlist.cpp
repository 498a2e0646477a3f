// The listing of `nimbaro compile --list': every function with its
// instructions (extra instructions by their names), constants, locals,
// upvalues and line numbers. Constant operands show as K<index>.
#include <cstdarg>
#include <cstdio>
#include <string>

#include "lcompile_internal.h"
#include "ldevnum.h"

namespace luac {
namespace {

// The attribute sits on a separate declaration because GCC does not accept it there on a
// definition. It lets the compiler check the arguments from the third on against the format, the
// second.
void append(std::string* out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void append(std::string* out, const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    *out += text;
}

// Turns a string into one printable line in Lua's escape notation. The loop runs by length, not up
// to a NUL, so a zero byte inside the string shows as \000.
std::string quoted(const TString* s) {
    std::string out = "\"";
    const char* bytes = getstr(s);
    for (size_t i = 0; i < s->tsv.len; i++) {
        // Where char is signed, bytes from 128 up would be negative and would print as huge
        // numbers through %03u.
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 32 || c > 126) {
                    char esc[8];
                    // The three digits are always written out so that a digit that follows is not
                    // read as part of the escape: byte 1 before the character 2 gives \0012.
                    std::snprintf(esc, sizeof esc, "\\%03u", c);
                    out += esc;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out + "\"";
}

std::string constant(const TValue* k) {
    switch (ttype(k)) {
        case LUA_TNIL:
            return "nil";
        case LUA_TBOOLEAN:
            return bvalue(k) ? "true" : "false";
        case LUA_TNUMBER: {
            char text[LDEV_NUMBER_TEXT_SIZE];
            ldev_number_to_text(text, 9, nvalue(k));  // enough digits to tell floats apart
            return text;
        }
        case LUA_TSTRING:
            return quoted(rawtsvalue(k));
        default:
            return "?";
    }
}

// The extra instructions whose "used" operands are registers or constants.
bool reads_rk(OpCode op) {
    // The opcode mode table marks these operands merely as used, which does not say that they may
    // name a constant. list_instruction asks here before it decides how to show them.
    return op == OP_PLANES || op == OP_CLS || op == OP_SCROLLX || op == OP_SCROLLY ||
           op == OP_SETX || op == OP_BITMAP;
}

std::string operand(int x, OpArgMask mode) {
    char text[16];
    // In Lua 5.1 an operand of this kind names a constant when its bit 8 is set and a register
    // otherwise: 259 shows as K3, while 3 stays 3. In the other modes the same bit is part of a
    // plain number, so the mode is tested first.
    if (mode == OpArgK && ISK(x)) {
        std::snprintf(text, sizeof text, "K%d", INDEXK(x));
    } else {
        std::snprintf(text, sizeof text, "%d", x);
    }
    return text;
}

void list_instruction(std::string* out, const Proto* f, int pc) {
    Instruction i = f->code[pc];
    OpCode op = GET_OPCODE(i);
    int a = GETARG_A(i);
    int line = pc < f->sizelineinfo ? f->lineinfo[pc] : 0;
    // Instructions are numbered from 1 in the listing, though pc counts from 0. The jump targets
    // and the ranges of locals below are shifted to match.
    append(out, "  %4d  [%d]  %-9s", pc + 1, line, luaP_opnames[op]);
    std::string comment;
    switch (getOpMode(op)) {
        case iABC: {
            int b = GETARG_B(i), c = GETARG_C(i);
            // Only the mode "used" is raised to "register or constant". An operand marked unused
            // stays so and is left out of the text.
            OpArgMask bmode = reads_rk(op) && getBMode(op) == OpArgU ? OpArgK : getBMode(op);
            OpArgMask cmode = reads_rk(op) && getCMode(op) == OpArgU ? OpArgK : getCMode(op);
            std::string text = std::to_string(a);
            if (bmode != OpArgN) text.append(" ").append(operand(b, bmode));
            if (cmode != OpArgN) text.append(" ").append(operand(c, cmode));
            append(out, " %s", text.c_str());
            // The index is held against sizek before the constant is read, so an operand that
            // points past the table is still listed, just without a value.
            if (bmode == OpArgK && ISK(b) && INDEXK(b) < f->sizek)
                comment += constant(&f->k[INDEXK(b)]);
            if (cmode == OpArgK && ISK(c) && INDEXK(c) < f->sizek)
                comment.append(comment.empty() ? "" : " ").append(constant(&f->k[INDEXK(c)]));
            break;
        }
        case iABx: {
            int bx = GETARG_Bx(i);
            // Without a constant operand, Bx is a plain number. For a closure it is the index of
            // the nested function from 0, so index 0 means the one list_function names with the
            // ending .1.
            if (getBMode(op) == OpArgK) {
                append(out, " %d K%d", a, bx);
                if (bx < f->sizek) comment = constant(&f->k[bx]);
            } else {
                append(out, " %d %d", a, bx);
            }
            break;
        }
        case iAsBx: {
            int sbx = GETARG_sBx(i);
            append(out, " %d %d", a, sbx);
            // A jump counts from the instruction after it, and the listing counts from 1, hence
            // the 2. At pc 4, listed as 5, an offset of 3 leads to index 8, listed as 9.
            comment = std::string("to ").append(std::to_string(pc + 2 + sbx));
            break;
        }
    }
    // The comment goes in as an argument, never as the format, since a string constant may hold
    // percent signs.
    if (!comment.empty()) append(out, "\t; %s", comment.c_str());
    *out += "\n";
}

// Lists f in full and then its nested functions, each under its parent's name and its own number
// from 1: main.2.1 is the first function inside the second one of main.
void list_function(std::string* out, const Proto* f, const std::string& name) {
    const char* source = f->source ? getstr(f->source) : "=?";
    // Lua marks a chunk name taken from a file with @ and one to be shown as it is with =. The
    // mark is dropped, so the fallback reads as a plain question mark.
    if (*source == '@' || *source == '=') source++;
    append(out, "function %s <%s:%d,%d>: %d instructions\n", name.c_str(), source, f->linedefined,
           f->lastlinedefined, f->sizecode);
    append(out, "  %d params, %d slots, %d upvalues, %d locals, %d constants, %d functions%s\n",
           f->numparams, f->maxstacksize, f->nups, f->sizelocvars, f->sizek, f->sizep,
           f->is_vararg ? ", vararg" : "");
    for (int pc = 0; pc < f->sizecode; pc++) list_instruction(out, f, pc);
    append(out, "constants (%d):\n", f->sizek);
    for (int i = 0; i < f->sizek; i++) append(out, "  K%d  %s\n", i, constant(&f->k[i]).c_str());
    append(out, "locals (%d):\n", f->sizelocvars);
    // The second number is the first instruction at which the local is no longer alive. With
    // startpc 2 and endpc 5 the row shows 3 and 6, and the local lives in instructions 3 to 5.
    for (int i = 0; i < f->sizelocvars; i++)
        append(out, "  %d  %s  %d  %d\n", i,
               f->locvars[i].varname ? getstr(f->locvars[i].varname) : "?",
               f->locvars[i].startpc + 1, f->locvars[i].endpc + 1);
    // This counts the upvalue names kept for debugging, while the heading above shows nups, the
    // number the function really uses. The two differ when the names have been left out.
    append(out, "upvalues (%d):\n", f->sizeupvalues);
    for (int i = 0; i < f->sizeupvalues; i++)
        append(out, "  %d  %s\n", i, f->upvalues[i] ? getstr(f->upvalues[i]) : "?");
    *out += "\n";
    for (int i = 0; i < f->sizep; i++)
        list_function(out, f->p[i], std::string(name).append(".").append(std::to_string(i + 1)));
}

}  // namespace

std::string list_functions(const Proto* main) {
    std::string out;
    list_function(&out, main, "main");
    return out;
}

}  // namespace luac
