#include "interpreter/stdlib/object_address.h"

namespace interpreter {

uint16_t object_address(lua_State* L, int index) {
    // Folded from the host address: stable for the object's lifetime, four hex digits.
    const auto p = uint64_t(reinterpret_cast<uintptr_t>(lua_topointer(L, index)));
    return uint16_t(p ^ (p >> 16) ^ (p >> 32) ^ (p >> 48));
}

}  // namespace interpreter
