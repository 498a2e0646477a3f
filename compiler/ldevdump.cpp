// The device's chunk format: a 12-byte header, then the functions with
// 16-bit ints and sizes, 32-bit instructions and 32-bit float constants,
// all little-endian. What the device's loader could not take is refused
// here, with the line it comes from.
#include <cstdio>
#include <cstring>

#include "lcompile_internal.h"

namespace luac {
namespace {

// The loader's 16-bit allocation check: vector sizes in device bytes.
constexpr int MAX_CODE = 16382;          // 4-byte instructions
// With one spare entry counted in, 10922 entries of 6 bytes take 65532 bytes and still fit a
// 16-bit size. One more local or constant than the limit would bring that to 65538.
constexpr int MAX_CONSTANTS = 10921;     // 6-byte values
constexpr int MAX_LOCALS = 10921;        // 6-byte entries
constexpr int MAX_SMALL_VECTOR = 32765;  // 2-byte entries
constexpr int MAX_INT16 = 32767;
// The longest text is therefore 65533 bytes, as its NUL takes the last place in the count.
constexpr size_t MAX_STRING = 65534;  // the length byte count includes the NUL
constexpr size_t MAX_CHUNK = 65535;   // the loader takes a 16-bit length

const uint8_t HEADER[12] = {0x1B, 'L', 'u', 'a', 0x51, 0x00, 0x01, 0x02, 0x02, 0x04, 0x04, 0x00};

// Appends to the caller's buffer as it walks the prototypes, with nothing kept back. When a method
// returns false, problem_ has been filled in and the buffer ends partway through a function, so
// its bytes must not be used.
class Writer {
  public:
    Writer(std::vector<uint8_t>* out, ChunkProblem* problem) : out_(out), problem_(problem) {}

    // Writes one function and, through recursion, the functions nested in it. The format has no
    // field tags, so the reader knows a field by its position alone: the order of the writes below
    // is the format.
    bool function(const Proto* f, const TString* parent_source) {
        int line = f->linedefined > 0 ? f->linedefined : 1;
        // The counts are checked before the first byte of this function goes out, because
        // integer() keeps just the low 16 bits: a count of 65537 would be written as 1. The checks
        // stop at the first failure, so one problem is reported.
        if (!fits(f->linedefined, MAX_INT16, line, "line number above 32767") ||
            !fits(f->lastlinedefined, MAX_INT16, f->lastlinedefined, "line number above 32767") ||
            !fits(f->sizecode, MAX_CODE, line_of(f, MAX_CODE),
                  "function too long for the device (%d instructions, at most %d)") ||
            !fits(f->sizek, MAX_CONSTANTS, line,
                  "too many constants in one function for the device (%d, at most %d)") ||
            !fits(f->sizep, MAX_SMALL_VECTOR, line, "too many nested functions (%d, at most %d)") ||
            !fits(f->sizelocvars, MAX_LOCALS, line,
                  "too many local variables in one function (%d, at most %d)") ||
            !fits(f->sizeupvalues, MAX_SMALL_VECTOR, line, "too many upvalues (%d, at most %d)"))
            return false;
        // A function that shares its parent's source gets a zero length in place of the name,
        // which saves repeating it in each nested function. Comparing pointers is enough because
        // Lua interns its strings.
        if (!string(f->source == parent_source ? nullptr : f->source, line)) return false;
        integer(f->linedefined);
        integer(f->lastlinedefined);
        byte(f->nups);
        byte(f->numparams);
        byte(f->is_vararg);
        byte(f->maxstacksize);

        integer(f->sizecode);
        for (int i = 0; i < f->sizecode; i++) u32(f->code[i]);

        integer(f->sizek);
        for (int i = 0; i < f->sizek; i++) {
            const TValue* k = &f->k[i];
            // The type tag tells the reader what follows: nothing for nil, one byte for a boolean,
            // four for a number, a counted string for a string.
            byte(static_cast<uint8_t>(ttype(k)));
            switch (ttype(k)) {
                case LUA_TNIL:
                    break;
                case LUA_TBOOLEAN:
                    byte(bvalue(k) ? 1 : 0);
                    break;
                case LUA_TNUMBER:
                    number(nvalue(k));
                    break;
                case LUA_TSTRING:
                    // Constants carry no line of their own, so a string that is too long is
                    // reported at the function's first line.
                    if (!string(rawtsvalue(k), line)) return false;
                    break;
            }
        }
        integer(f->sizep);
        for (int i = 0; i < f->sizep; i++)
            if (!function(f->p[i], f->source)) return false;

        integer(f->sizelineinfo);
        for (int i = 0; i < f->sizelineinfo; i++) {
            // Each line is tested on its own, since a function that starts below the limit can run
            // past it. The line reported is the one that failed, such as 32768.
            if (!fits(f->lineinfo[i], MAX_INT16, f->lineinfo[i], "line number above 32767"))
                return false;
            integer(f->lineinfo[i]);
        }
        integer(f->sizelocvars);
        for (int i = 0; i < f->sizelocvars; i++) {
            if (!string(f->locvars[i].varname, line)) return false;
            // Both positions are instruction indexes counted from 0. They need no check of their
            // own, as the instruction count has already been held to MAX_CODE.
            integer(f->locvars[i].startpc);
            integer(f->locvars[i].endpc);
        }
        integer(f->sizeupvalues);
        for (int i = 0; i < f->sizeupvalues; i++)
            if (!string(f->upvalues[i], line)) return false;
        return true;
    }

  private:
    // Finds the line of instruction pc, counted from 0. function() passes MAX_CODE, the index of
    // the first instruction over the limit, and does so for short functions too, so an index past
    // the line table must fall back to the function's own line.
    static int line_of(const Proto* f, int pc) {
        return pc < f->sizelineinfo ? f->lineinfo[pc] : (f->linedefined > 0 ? f->linedefined : 1);
    }

    // The format may name value and then limit, in that order. A text that names neither, like the
    // line number ones, is fine because surplus arguments are ignored.
    bool fits(int value, int limit, int line, const char* format) {
        if (value <= limit) return true;
        char text[160];
        std::snprintf(text, sizeof text, format, value, limit);
        problem_->line = line > 0 ? line : 1;
        problem_->message = text;
        return false;
    }

    void byte(uint8_t b) { out_->push_back(b); }
    // Shifting puts the low byte first whatever the byte order of the host: 0x1234 goes out as 34
    // 12.
    void u16(uint16_t v) {
        byte(static_cast<uint8_t>(v));
        byte(static_cast<uint8_t>(v >> 8));
    }
    void u32(uint32_t v) {
        u16(static_cast<uint16_t>(v));
        u16(static_cast<uint16_t>(v >> 16));
    }
    void integer(int v) { u16(static_cast<uint16_t>(v)); }
    // Copies the float's bit pattern, not its value: 1.0 is 0x3F800000 and goes out as 00 00 80
    // 3F.
    void number(float x) {
        uint32_t bits;
        std::memcpy(&bits, &x, sizeof bits);
        u32(bits);
    }
    // A null string is the length 0 alone, while an empty string is the length 1 and a NUL, so the
    // two stay distinct. "abc" becomes 04 00 61 62 63 00. The length comes from the string object,
    // so zero bytes inside the text are kept.
    bool string(const TString* s, int line) {
        if (s == nullptr) {
            u16(0);
            return true;
        }
        size_t n = s->tsv.len + 1;
        if (n > MAX_STRING) {
            problem_->line = line;
            problem_->message =
                "string too long for the device (" + std::to_string(n - 1) + " bytes)";
            return false;
        }
        u16(static_cast<uint16_t>(n));
        const char* bytes = getstr(s);
        out_->insert(out_->end(), bytes, bytes + n);  // with its NUL
        return true;
    }

    std::vector<uint8_t>* out_;
    ChunkProblem* problem_;
};

}  // namespace

bool dump_device_chunk(const Proto* main, std::vector<uint8_t>* out, ChunkProblem* problem) {
    // Replaces whatever the buffer held, so the size tested below is that of the whole chunk,
    // header included.
    out->assign(HEADER, HEADER + sizeof HEADER);
    if (!Writer(out, problem).function(main, nullptr)) return false;
    // Functions that each pass their own limits can still add up to too much, and the total is
    // known only once everything is written. No single line is to blame, so the last line of the
    // main function is reported.
    if (out->size() > MAX_CHUNK) {
        problem->line = main->sizelineinfo > 0 ? main->lineinfo[main->sizelineinfo - 1] : 1;
        problem->message = "chunk too large for the device (" + std::to_string(out->size()) +
                           " bytes, at most 65535)";
        return false;
    }
    return true;
}

}  // namespace luac
