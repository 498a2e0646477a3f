/*
 * Hands the script functions to a Lua state as one table. Which list goes in is settled once, at
 * registration, by whether the context holds a warnings object at that moment; setting one later
 * leaves the table as it was.
 */
#include "scriptapi/script_api.h"

#include "scriptapi/api_context.h"
#include "scriptapi/argument_warnings.h"
#include "scriptapi/script_functions.h"

namespace scriptapi {

namespace {

// In registration order.
const luaL_Reg SCRIPT_FUNCTIONS[] = {
    {"letter", script_letter},     {"copypage", script_copypage}, {"print2", script_print2},
    {"pixl", script_pixl},         {"tstpixel", script_tstpixel}, {"setcolor", script_setcolor},
    {"ligne", script_ligne},       {"math", script_math},         {"random", script_random},
    {"curseur", script_curseur},   {"wait", script_wait},         {"fill", script_fill},
    {"inputnum", script_inputnum}, {"picture", script_picture},   {"save", script_save},
    {"misc", script_misc},         {"print", script_print},       {nullptr, nullptr},
};

}  // namespace

int open_script_api(lua_State* L) {
    // The context is read here already, so it must be attached before this call.
    const bool checked = interpreter_context(L).warnings != nullptr;
    luaL_register(L, "g", checked ? checked_script_functions() : SCRIPT_FUNCTIONS);
    // luaL_register leaves the table on the stack, and that is the one result.
    return 1;
}

}  // namespace scriptapi
