// Where the script API is not in the tree: g is an empty table, and the seed stays 1.
#include "interpreter/main/script_library.h"

namespace interpreter {

void seed_script_random(Host&) {}

int open_script_library(lua_State* L, Host&) {
    static constexpr luaL_Reg NO_FUNCTIONS[] = {{nullptr, nullptr}};
    luaL_register(L, "g", NO_FUNCTIONS);
    return 1;
}

}  // namespace interpreter
