// The checks --warn puts in front of the script functions. Each reads the arguments as
// the function will (same counts, same conversions) and names what the function is about
// to absorb; it changes nothing on the stack and never raises an error.
#include <string>

#include "devlib/screen_map.h"
#include "scriptapi/api_context.h"
#include "scriptapi/argument_warnings.h"
#include "scriptapi/script_args.h"
#include "scriptapi/script_functions.h"

namespace scriptapi {

namespace {

// Equals SAVE_INDEX_MASK + 1 in script_save and must stay a power of two, because check_save uses
// SAVE_INDEX_COUNT - 1 as a bit mask.
constexpr int SAVE_INDEX_COUNT = 256;

// Examines the arguments of one call, with their count and the screen mode captured on
// construction. Only counts returns a verdict; checks with more to examine stop on false, so one
// wrong count does not bring a string of follow-up reports.
class Check {
  public:
    Check(lua_State* L, const char* function)
        : L_(L),
          function_(function),
          sink_(interpreter_context(L).warnings),
          mono_(interpreter_context(L).device.mode.mono != 0),
          count_(lua_gettop(L)) {}

    bool mono() const { return mono_; }
    int count() const { return count_; }

    // A count outside [low, high] makes the function do `effect'. False when reported.
    bool counts(int low, int high, const char* effect = "does nothing") {
        if (count_ >= low && count_ <= high) return true;
        std::string wanted = std::to_string(low);
        // The comma operator puts both appends under the if: (3, 4) reads "3 or 4", (4, 6) reads
        // "4 to 6", and (1, 1) stays "1".
        if (high > low) wanted += high == low + 1 ? " or " : " to ", wanted += std::to_string(high);
        report("count",
               std::to_string(count_) + " arguments where it takes " + wanted + ": " + effect);
        return false;
    }

    // Argument i is read as a number; a value that is not one counts as 0, and so does a
    // number outside the 16-bit range where the function takes an integer.
    void number(int i, bool integer = true) {
        if (i > count_) {
            report("arg " + std::to_string(i),
                   "argument " + std::to_string(i) + " is missing and counts as 0");
            return;
        }
        // lua_isnumber accepts a string that converts, so "12" passes without a report.
        if (!lua_isnumber(L_, i)) {
            report("arg " + std::to_string(i),
                   "argument " + std::to_string(i) + described(i) + " and counts as 0");
            return;
        }
        const float x = arg_number(L_, i);
        // The bounds mirror number_to_int16, which cuts toward zero and gives 0 once the magnitude
        // reaches 32768: -32767.5 still becomes -32767, while -32768 counts as 0.
        if (integer && (x <= -32768.0f || x >= 32768.0f))
            report("range " + std::to_string(i), "argument " + std::to_string(i) + " (" +
                                                     number_text(x) +
                                                     ") is outside -32767..32767 and counts as 0");
    }
    void numbers(int first, int last) {
        for (int i = first; i <= last; ++i) number(i);
    }

    // Argument i gives text: a string or a number; anything else draws nothing.
    void text(int i) {
        const int type = lua_type(L_, i);
        if (type == LUA_TSTRING || type == LUA_TNUMBER) return;
        report("text " + std::to_string(i),
               "argument " + std::to_string(i) + described(i) + " and has no text: draws nothing");
    }

    // A mono-mode page must be 0..6.
    void page(int i, const char* effect) {
        if (i > count_ || !lua_isnumber(L_, i)) return;  // reported as a number, or page 0
        const uint8_t page = arg_byte(L_, i);
        if (page < devlib::PAGE_COUNT) return;
        // The 0..6 is fixed text and must follow PAGE_COUNT if that changes.
        report("page", "page " + std::to_string(page) + " is outside 0..6: " + effect);
    }

    void report(const std::string& code, const std::string& what) {
        if (sink_) sink_->absorbed(L_, function_, code, what);
    }

  private:
    // " is missing", " is nil", " is a table", " is a string that is not a number".
    std::string described(int i) const {
        if (i > count_) return " is missing";
        const int type = lua_type(L_, i);
        if (type == LUA_TNIL) return " is nil";
        if (type == LUA_TSTRING) return " is a string that is not a number";
        return std::string(" is a ") + luaL_typename(L_, i);
    }

    static std::string number_text(float x) {
        // std::to_string writes six decimals, so 40000 arrives as 40000.000000. The point stops
        // the stripping before it reaches the zeros of 40000, and is then removed itself.
        std::string text = std::to_string(x);
        while (text.size() > 1 && text.back() == '0') text.pop_back();
        if (!text.empty() && text.back() == '.') text.pop_back();
        return text;
    }

    lua_State* L_;
    const char* function_;
    // Not owned, and may be null when no one listens; report tests it before use.
    ArgumentWarnings* sink_;
    bool mono_;
    int count_;
};

void check_pixl(lua_State* L) {
    Check c(L, "g.pixl");
    if (!c.counts(3, 4)) return;
    c.numbers(1, c.count());
    if (c.mono()) c.page(4, "draws nothing");
}

void check_tstpixel(lua_State* L) {
    Check c(L, "g.tstpixel");
    if (!c.counts(2, 3, "the extra arguments are ignored")) return;
    c.numbers(1, c.count());
    if (c.mono()) c.page(3, "reads 0");
}

void check_ligne(lua_State* L) {
    Check c(L, "g.ligne");
    // Mono mode takes at most five arguments, the fifth being the page; grey mode takes up to six
    // and has no page check.
    if (!c.counts(4, c.mono() ? 5 : 6, "draws on page 0 with colour 0")) return;
    c.numbers(1, c.count());
    if (c.mono()) c.page(5, "draws nothing");
}

void check_fill(lua_State* L) {
    Check c(L, "g.fill");
    if (c.counts(1, 1)) c.number(1);
}

void check_copypage(lua_State* L) {
    Check c(L, "g.copypage");
    // The mode decides the count: one argument in grey mode, whose value is not examined here, and
    // two page numbers in mono mode.
    if (!c.mono()) {
        c.counts(1, 1, "does nothing in grey mode");
        return;
    }
    if (!c.counts(2, 2, "does nothing in mono mode")) return;
    c.numbers(1, 2);
    c.page(1, "copies nothing");
    c.page(2, "copies nothing");
}

void check_setcolor(lua_State* L) {
    Check c(L, "g.setcolor");
    c.counts(1, 1);
}

void check_curseur(lua_State* L) {
    Check c(L, "g.curseur");
    if (c.counts(2, 2)) c.numbers(1, 2);
}

void check_print2(lua_State* L) {
    Check c(L, "g.print2");
    // script_print2 does not test the count, so missing arguments are reported one by one instead
    // of through counts.
    c.numbers(1, 3);
    c.text(4);
}

void check_letter(lua_State* L) {
    Check c(L, "g.letter");
    c.numbers(1, 2);
    c.text(3);
}

void check_inputnum(lua_State* L) {
    Check c(L, "g.inputnum");
    // A call without arguments is valid and takes the default limit. A given limit is read as 32
    // bits, so the 16-bit range does not apply.
    if (c.count() >= 1) c.number(1, false);
}

void check_wait(lua_State* L) {
    Check c(L, "g.wait");
    if (c.counts(1, 1)) c.number(1);
}

void check_random(lua_State* L) {
    Check c(L, "g.random");
    if (c.counts(1, 1, "returns nothing")) c.number(1);
}

void check_misc(lua_State* L) {
    Check c(L, "g.misc");
    const char* option = lua_tostring(L, 1);
    if (!option) return;  // the option error is the function's own
    const std::string name = option;
    if (name == "tostr" || name == "cont" || name == "prec" || name == "scrollx" ||
        name == "scrolly") {
        c.number(2, name == "scrollx" || name == "scrolly");  // the others take 32 bits
    } else if (name == "map" && c.count() >= 2 && lua_isstring(L, 2)) {
        // The length comes from Lua, so zero bytes inside the picture data are counted rather than
        // ending it.
        size_t length = 0;
        lua_tolstring(L, 2, &length);
        if (lua_type(L, 2) == LUA_TSTRING && length < devlib::GREY_PICTURE_BYTES)
            c.report("map", "the picture string has " + std::to_string(length) +
                                " bytes, not 3072: the rest counts as white");
    }
}

void check_math(lua_State* L) {
    Check c(L, "g.math");
    // The operand is used as a float, so it has no integer range to check. An unknown option name
    // is left to luaL_checkoption in script_math.
    c.number(2, false);
}

void check_picture(lua_State* L) {
    Check c(L, "g.picture");
    if (c.counts(3, 3, "returns false")) c.numbers(1, 3);
}

void check_save(lua_State* L) {
    Check c(L, "g.save");
    if (!c.counts(2, 3)) return;
    c.number(1);
    c.number(2);
    if (c.count() == 3) c.number(3, false);
    // Read with the same arg_int as script_save, so a slot that is not a number arrives as 0 and
    // is also reported as outside 1..3.
    const int slot = arg_int(L, 1);
    if (slot < 1 || slot > SAVE_SLOT_COUNT) {
        c.report("slot", "slot " + std::to_string(slot) + " is outside 1..3: does nothing");
        return;
    }
    const int index = arg_int(L, 2);
    // The mask matches the one in script_save: 257 gives (256 & 255) + 1 = 1, and 0 gives (-1 &
    // 255) + 1 = 256.
    if (index < 1 || index > SAVE_INDEX_COUNT)
        c.report("index", "index " + std::to_string(index) + " is outside 1..256: it wraps to " +
                              std::to_string(((index - 1) & (SAVE_INDEX_COUNT - 1)) + 1));
}

// Joins a check and its function into one plain lua_CFunction that needs no upvalues, since both
// are template arguments. The check has returned and released its strings before the function can
// raise a Lua error, and the function's result count passes through unchanged.
template <void (*check)(lua_State*), lua_CFunction function>
int checked(lua_State* L) {
    check(L);
    return function(L);
}

// In registration order, as open_script_api registers the plain ones.
const luaL_Reg CHECKED_FUNCTIONS[] = {
    {"letter", checked<check_letter, script_letter>},
    {"copypage", checked<check_copypage, script_copypage>},
    {"print2", checked<check_print2, script_print2>},
    {"pixl", checked<check_pixl, script_pixl>},
    {"tstpixel", checked<check_tstpixel, script_tstpixel>},
    {"setcolor", checked<check_setcolor, script_setcolor>},
    {"ligne", checked<check_ligne, script_ligne>},
    {"math", checked<check_math, script_math>},
    {"random", checked<check_random, script_random>},
    {"curseur", checked<check_curseur, script_curseur>},
    {"wait", checked<check_wait, script_wait>},
    {"fill", checked<check_fill, script_fill>},
    {"inputnum", checked<check_inputnum, script_inputnum>},
    {"picture", checked<check_picture, script_picture>},
    {"save", checked<check_save, script_save>},
    {"misc", checked<check_misc, script_misc>},
    {"print", script_print},  // takes any values
    {nullptr, nullptr},
};

}  // namespace

// The table is static and ends with a null entry, so the caller neither frees it nor needs its
// size.
const luaL_Reg* checked_script_functions() {
    return CHECKED_FUNCTIONS;
}

}  // namespace scriptapi
