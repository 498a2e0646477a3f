/*
 * Compiles Lua source into the bytes of a device chunk. The text is parsed in a fresh Lua state
 * through read_source, and the resulting function prototype goes to dump_device_chunk and, if
 * asked for, to list_functions. Each failure returns early with error set, and the state is closed
 * on every way out.
 */
#include "lcompile.h"

#include <memory>

#include "lcompile_internal.h"

namespace {

using namespace luac;

struct StateCloser {
    void operator()(lua_State* L) const { lua_close(L); }
};

struct Source {
    std::string_view text;
};

// Hands over the whole text on the first call and clears it, so the next call returns null, which
// tells lua_load that the input has ended.
const char* read_source(lua_State*, void* data, size_t* size) {
    Source* source = static_cast<Source*>(data);
    *size = source->text.size();
    const char* bytes = source->text.data();
    source->text = {};
    return *size ? bytes : nullptr;
}

}  // namespace

CompileResult compile_script(std::string_view source, const std::string& file_name,
                             bool with_listing) {
    CompileResult result;
    std::unique_ptr<lua_State, StateCloser> state(luaL_newstate());
    lua_State* L = state.get();
    if (!L) {
        result.error = file_name + ":1: not enough memory to compile";
        return result;
    }
    // A first line starting with '#' (a shell's #!) is a comment; its line stays counted.
    std::string text(source);
    if (!text.empty() && text[0] == '#')
        text.replace(0, text.find('\n') == std::string::npos ? text.size() : text.find('\n'), "");
    // lua_load picks its binary loader by this same first byte, so such input is turned away
    // before the call.
    if (!text.empty() && text[0] == LUA_SIGNATURE[0]) {
        result.error = file_name + ":1: input is a binary chunk, not Lua source";
        return result;
    }
    Source reader{text};
    std::string chunk_name = "@" + file_name;
    if (lua_load(L, read_source, &reader, chunk_name.c_str()) != 0) {
        const char* message = lua_tostring(L, -1);
        result.error = message ? message : file_name + ":1: compile error";
        return result;
    }
    // The prototype belongs to the state: the function left on the stack keeps it from being
    // collected, and it is gone once the state closes.
    const Proto* main = clvalue(L->top - 1)->l.p;
    ChunkProblem problem;
    if (!dump_device_chunk(main, &result.chunk, &problem)) {
        // Drops whatever was written before the problem, so a failed result has no partial chunk.
        result.chunk.clear();
        result.error = file_name + ":" + std::to_string(problem.line) + ": " + problem.message;
        return result;
    }
    if (with_listing) result.listing = list_functions(main);
    return result;
}
