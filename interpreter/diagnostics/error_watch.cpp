#include "interpreter/diagnostics/error_watch.h"

#include <cstring>
#include <string_view>

#include "interpreter/diagnostics/call_stack.h"

namespace interpreter {

namespace {

// The error value's text as the device prints it, read without converting anything in
// the state (a number is formatted here with the run's precision, as the core would).
std::string error_text(lua_State* L) {
    switch (lua_type(L, -1)) {
        case LUA_TSTRING: {
            size_t length = 0;
            const char* text = lua_tolstring(L, -1, &length);
            return std::string(text, length);
        }
        case LUA_TNUMBER: {
            char text[LDEV_NUMBER_TEXT_SIZE];
            ldev_number_to_text(text, ldev_precision(L), float(lua_tonumber(L, -1)));
            return text;
        }
        default:
            return std::string("(error object is a ") + lua_typename(L, lua_type(L, -1)) +
                   " value)";
    }
}

bool ends_with(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// The core's overflow errors carry the position of the Lua function running; a script
// that raises the same words itself does so from inside the function `error'.
bool raised_by_error_function(lua_State* L) {
    lua_Debug ar;
    if (!lua_getstack(L, 0, &ar)) return false;
    lua_getinfo(L, "Sn", &ar);
    return std::strcmp(ar.what, "C") == 0 && ar.name && std::strcmp(ar.name, "error") == 0;
}

ScriptFailureKind kind_of(lua_State* L, int status, const std::string& message) {
    if (status == LUA_ERRMEM) return ScriptFailureKind::OutOfMemory;
    if (status == LUA_ERRERR)
        return ScriptFailureKind::StackOverflow;  // overflow while handling one
    if (ends_with(message, "stack overflow") && !raised_by_error_function(L))
        return ScriptFailureKind::StackOverflow;
    return ScriptFailureKind::Error;
}

}  // namespace

std::string error_message(lua_State* L, int status) {
    // Only a run-time error has its value on the stack when it is raised.
    if (status == LUA_ERRRUN) return error_text(L);
    if (status == LUA_ERRERR) return "error in error handling";
    return {};
}

ScriptFailure read_failure(lua_State* L, int status) {
    ScriptFailure failure;
    failure.message = error_message(L, status);
    failure.kind = kind_of(L, status, failure.message);
    CallStack stack = read_call_stack(L);
    failure.frames = std::move(stack.frames);
    failure.cut = stack.cut;
    failure.depth = stack.depth;
    failure.bytes_in_use = ldev_bytes_in_use(L);
    failure.memory_limit_kb = unsigned(ldev_memory_limit(L) / 1024);
    return failure;
}

ScriptErrorWatch::ScriptErrorWatch(ScriptObserver* observer, lua_State* L)
    : observer_(observer), L_(L) {
    if (observer_) ldev_set_error_observer(L_, on_error, this);
}

ScriptErrorWatch::~ScriptErrorWatch() {
    stop();
}

void ScriptErrorWatch::stop() {
    if (observer_ && L_) ldev_set_error_observer(L_, nullptr, nullptr);
    L_ = nullptr;
}

void ScriptErrorWatch::on_error(lua_State* L, void* user, int status) {
    static_cast<ScriptErrorWatch*>(user)->failure_ = read_failure(L, status);
}

void ScriptErrorWatch::returned(int status, bool loading) {
    if (!observer_ || status == 0) return;
    ScriptFailure failure = failure_ ? std::move(*failure_) : ScriptFailure{};
    failure_.reset();
    failure.while_loading = loading;
    if (failure.message.empty() && failure.kind == ScriptFailureKind::Error) {
        // An error raised where no watch could read it: the text the load or call left.
        failure.message = error_text(L_);
    }
    observer_->script_failed(failure);
}

}  // namespace interpreter
