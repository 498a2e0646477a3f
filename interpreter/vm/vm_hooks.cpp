/*
 * Connects the core's callbacks to the Host. install_vm_hooks registers them with the Host as user
 * pointer, and each callback turns that pointer back into the Host. The instruction callbacks
 * convert their operands and pass them to the op_ functions; a bitmap is first checked for missing
 * bytes when an observer wants warnings. The other two callbacks charge virtual time and print the
 * core's text.
 */
#include "interpreter/vm/vm_hooks.h"

#include <memory>
#include <string>

#include "interpreter/diagnostics/call_stack.h"
#include "interpreter/diagnostics/profile_watch.h"
#include "interpreter/host/console.h"
#include "interpreter/vm/extra_ops.h"

namespace interpreter {

namespace {
Host& host_from(void* user) {
    // Valid only because install_vm_hooks passes a Host* as the user pointer of each hook.
    return *static_cast<Host*>(user);
}

std::optional<bool> boolean_of(const LdevValue& v) {
    if (v.type != LUA_TBOOLEAN) return std::nullopt;
    return v.boolean;
}

std::optional<std::span<const uint8_t> > string_of(const LdevValue& v) {
    if (v.type != LUA_TSTRING) return std::nullopt;
    // A view of the string's own bytes, not a copy, so it must not outlive the string.
    return std::span(reinterpret_cast<const uint8_t*>(v.bytes), v.length);
}

// Where a bitmap's bytes end before its strips do: the end byte (a width of 0) missing,
// or a strip shorter than its rows; empty when the bitmap is whole.
std::string bitmap_shortfall(std::span<const uint8_t> bitmap) {
    constexpr size_t HEADER = 3;
    if (bitmap.size() < HEADER)
        return "the bitmap string has " + std::to_string(bitmap.size()) +
               " bytes, less than its 3-byte header";
    const size_t rows = bitmap[2];
    for (size_t at = HEADER;;) {
        if (at >= bitmap.size())
            return "the bitmap string ends without its end byte (a width of 0)";
        // The width is signed: a byte of 200 reads as -56 and so counts as a narrow strip.
        const int8_t width = int8_t(bitmap[at]);
        if (width == 0) return {};
        const bool wide = width > 8;
        // The width byte plus 3 or 6 bytes a row: with 8 rows, a narrow strip takes 25 bytes and a
        // wide one 49.
        const size_t strip = 1 + rows * (wide ? 6 : 3);
        if (at + strip > bitmap.size())
            return "the bitmap string ends inside a strip: its last rows are not drawn";
        if (!wide) return {};  // a narrow strip is the last one drawn
        at += strip;
    }
}

void warn_of_short_bitmap(lua_State* L, Host& host, std::span<const uint8_t> bitmap) {
    // Asked first, so that the strips are walked only when someone wants the result.
    if (!host.observer || !host.observer->wants_argument_warnings()) return;
    const std::string shortfall = bitmap_shortfall(bitmap);
    if (shortfall.empty()) return;
    AbsorbedArgument argument{"__dev.bitmap", "short", shortfall, {}};
    innermost_lua_frame(L, argument.where);
    host.observer->argument_absorbed(argument);
}

constexpr LdevExtraOps make_extra_ops() {
    LdevExtraOps ops;
    ops.show = [](lua_State*, void* user) { op_show(host_from(user)); };
    ops.planes = [](lua_State*, void* user, const LdevValue& b) {
        op_planes(host_from(user), boolean_of(b));
    };
    ops.cls = [](lua_State*, void* user, const LdevValue& b) {
        op_cls(host_from(user), b.as_int16());
    };
    ops.key = [](lua_State*, void* user, const LdevValue& b) {
        return op_key(host_from(user), b.as_int16());
    };
    ops.scrollx = [](lua_State*, void* user, const LdevValue& b, const LdevValue& c) {
        op_scrollx(host_from(user), b.as_int16(), c.as_int16());
    };
    ops.scrolly = [](lua_State*, void* user, const LdevValue& b, const LdevValue& c) {
        op_scrolly(host_from(user), b.as_int16(), c.as_int16());
    };
    ops.setx = [](lua_State*, void* user, const LdevValue& b) {
        op_setx(host_from(user), b.as_int16());
    };
    ops.bitmap = [](lua_State* L, void* user, const LdevValue& b, const LdevValue& c) {
        const auto bitmap = string_of(c);
        // The warning only reports; the bitmap is still drawn below. An operand that is no string
        // gives no warning and draws nothing.
        if (bitmap) warn_of_short_bitmap(L, host_from(user), *bitmap);
        op_bitmap(host_from(user), b.as_int16(), bitmap);
    };
    return ops;
}

// The instructions a script ran take their device time; interrupts due meanwhile are
// delivered and the front end sees the time move.
void spend_instruction_time(lua_State*, void* user, uint32_t instructions) {
    Host& host = host_from(user);
    // Widened before the multiplication so that a large instruction count does not overflow 32
    // bits.
    const uint64_t ns = uint64_t(instructions) * host.bus.instruction_ns();
    if (host.profile) host.profile->instructions_charged(ns);
    host.bus.spend(ns);
}

void write_core_text(lua_State*, void* user, const char* text) {
    // The text goes through "%s" so that a percent sign in it is printed and not taken as a
    // format.
    console_printf(host_from(user), "%s", text);
}
}  // namespace

void install_vm_hooks(Host& host, lua_State* L) {
    auto ops = std::make_unique<LdevExtraOps>(make_extra_ops());
    ops->user = &host;
    ldev_set_extra_ops(L, ops.get());
    // The core holds a plain pointer to the table, so the Host takes ownership to keep it alive.
    // Moving the owner does not move the table, and the pointer stays valid.
    host.vm_hooks = std::move(ops);
    ldev_set_safepoint(L, spend_instruction_time, &host);
    ldev_set_console(L, write_core_text, &host);
}

}  // namespace interpreter
