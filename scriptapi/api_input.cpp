// inputnum, wait and random.
#include "devlib/keys.h"
#include "scriptapi/api_context.h"
#include "scriptapi/number_entry.h"
#include "scriptapi/random.h"
#include "scriptapi/script_args.h"
#include "scriptapi/script_functions.h"

namespace scriptapi {

int script_inputnum(lua_State* L) {
    InterpreterContext& ctx = interpreter_context(L);
    // Outside mono mode the script gets no value at all, which differs from the -1 that
    // input_number returns for Esc.
    if (!ctx.device.mode.mono) return 0;
    int32_t limit = lua_gettop(L) == 0 ? INPUT_DEFAULT_LIMIT : arg_int32(L, 1);
    push_number(L, float(input_number(ctx, limit)));
    return 1;
}

int script_wait(lua_State* L) {
    if (lua_gettop(L) != 1) return 0;
    // The cast turns a negative argument into a large count: -1 becomes 65535.
    devlib::sys_wait(interpreter_context(L).device, uint16_t(arg_int(L, 1)));
    return 0;
}

int script_random(lua_State* L) {
    if (lua_gettop(L) != 1) return 0;
    // Held by reference, so each call advances the stored seed; the result lies in 0..n-1, or is 0
    // for n = 0.
    uint32_t& seed = interpreter_context(L).random_seed;
    push_number(L, rand_next(seed, uint16_t(arg_int(L, 1))));
    return 1;
}

}  // namespace scriptapi
