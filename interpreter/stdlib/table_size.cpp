/*
 * Turns a stack index, possibly counted from the top, into an absolute one before the core reads
 * or records the size.
 */
#include "interpreter/stdlib/table_size.h"

namespace interpreter {

namespace {
int absolute(lua_State* L, int t) {
    return t > 0 ? t : lua_gettop(L) + t + 1;
}
}  // namespace

int table_size(lua_State* L, int t) {
    return ldev_table_size(L, absolute(L, t));
}

void set_table_size(lua_State* L, int t, int n) {
    ldev_set_table_size(L, absolute(L, t), n);
}

}  // namespace interpreter
