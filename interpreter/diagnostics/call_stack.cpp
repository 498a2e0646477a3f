/*
 * Walks the stack from level 0 outward until the core has no further level. read_level sorts each
 * level into a kind; read_call_stack gathers the Lua ones and then trims the middle, while
 * innermost_lua_frame stops at the first.
 */
#include "interpreter/diagnostics/call_stack.h"

#include <cstring>

namespace interpreter {

namespace {

// Lua reports a chunk's top-level code as "main", so both words count.
bool is_lua(const lua_Debug& ar) {
    return std::strcmp(ar.what, "Lua") == 0 || std::strcmp(ar.what, "main") == 0;
}

ScriptFrame frame_of(const lua_Debug& ar) {
    ScriptFrame f;
    f.source = ar.source ? ar.source : "";
    f.line = ar.currentline;
    f.line_defined = ar.linedefined;
    f.name = ar.name ? ar.name : "";
    f.namewhat = ar.namewhat ? ar.namewhat : "";
    f.main_chunk = std::strcmp(ar.what, "main") == 0;
    return f;
}

// Level `level' of the stack when it is a Lua function; a tail call shows as a level of
// its own in the core's view, which marks the frame above it.
enum class Level { Lua, Other, TailCall, End };
// Writes `frame' only when it returns Level::Lua; otherwise the caller's value stays as it was.
Level read_level(lua_State* L, int level, ScriptFrame& frame) {
    lua_Debug ar;
    if (!lua_getstack(L, level, &ar)) return Level::End;
    lua_getinfo(L, "Snl", &ar);
    if (std::strcmp(ar.what, "tail") == 0) return Level::TailCall;
    if (!is_lua(ar)) return Level::Other;
    frame = frame_of(ar);
    return Level::Lua;
}

}  // namespace

CallStack read_call_stack(lua_State* L, size_t innermost, size_t outermost) {
    CallStack stack;
    ScriptFrame frame;
    for (int level = 0;; ++level) {
        const Level kind = read_level(L, level, frame);
        if (kind == Level::End) break;
        // The walk goes outward, so back() is the nearest Lua frame inside the lost one. With no
        // frame gathered yet there is nothing to mark.
        if (kind == Level::TailCall && !stack.frames.empty()) stack.frames.back().tail_call = true;
        if (kind == Level::Lua) stack.frames.push_back(frame);
    }
    stack.depth = stack.frames.size();
    stack.cut = stack.depth;
    // With 12 and 10, a depth of 30 erases indices 12 to 19 and leaves 22 frames with cut at 12,
    // while depth stays 30. Untrimmed, cut equals depth.
    if (stack.depth > innermost + outermost) {
        stack.frames.erase(stack.frames.begin() + std::ptrdiff_t(innermost),
                           stack.frames.end() - std::ptrdiff_t(outermost));
        stack.cut = innermost;
    }
    return stack;
}

bool innermost_lua_frame(lua_State* L, ScriptFrame& frame) {
    for (int level = 0;; ++level) {
        const Level kind = read_level(L, level, frame);
        if (kind == Level::End) return false;
        if (kind == Level::Lua) return true;
    }
}

}  // namespace interpreter
