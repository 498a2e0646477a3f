// Sizes that the core's structures have on the device, whose compiler has
// 2-byte pointers and ints, 4-byte floats and 2-byte structure alignment.
// Vectors are bounded by these sizes: a vector whose device size would not
// fit 16 bits fails with "memory allocation error: block too big", on the
// host exactly where it fails on the device.
#ifndef ldevsize_h
#define ldevsize_h

#include <cstddef>

struct lua_TValue;
struct Node;
struct Proto;
struct LocVar;
struct CallInfo;
struct Table;
struct UpVal;
struct lua_State;
struct LG;
union TString;
union GCObject;

// No primary definition: a vector of a type without a device size does not
// compile, so no allocation site can go unnoticed.
template <class T>
struct luai_DevSize;

#define LUAI_DEVSIZE(type, bytes)                     \
    template <>                                       \
    struct luai_DevSize<type> {                       \
        static constexpr std::size_t value = (bytes); \
    }

LUAI_DEVSIZE(char, 1);
LUAI_DEVSIZE(int, 2);                // line information
LUAI_DEVSIZE(unsigned int, 4);       // Instruction: 32 bits
LUAI_DEVSIZE(struct lua_TValue, 6);  // 32-bit value field and 16-bit tag
LUAI_DEVSIZE(struct Node, 14);       // value (6), key value (6), next (2)
LUAI_DEVSIZE(struct LocVar, 6);      // name, start pc, end pc
LUAI_DEVSIZE(struct CallInfo, 12);   // base, func, top, savedpc, nresults, tailcalls
LUAI_DEVSIZE(struct Table, 18);      // header 4, flags, lsizenode, 5 pointers, sizearray
LUAI_DEVSIZE(struct UpVal, 12);      // header 4, v, and a value or two links
LUAI_DEVSIZE(struct Proto, 40);      // header 4, 7 pointers, 9 ints, 4 bytes
LUAI_DEVSIZE(struct lua_State, 62);  // a thread: see device_sizes.md
LUAI_DEVSIZE(struct LG, 198);        // the main thread and the global state
LUAI_DEVSIZE(struct Proto*, 2);
LUAI_DEVSIZE(union TString*, 2);
LUAI_DEVSIZE(union GCObject*, 2);

#undef LUAI_DEVSIZE

#define luai_devsizeof(t) (luai_DevSize<t>::value)

template <class T>
constexpr std::size_t luai_devsizeofobj_(const T*) {
    return luai_DevSize<T>::value;
}
#define luai_devsizeofobj(b) luai_devsizeofobj_(b)

// Objects with a variable part: a 10-byte string header and its bytes with
// the NUL; a 10-byte userdata header; closures of 10 bytes of common header
// with a 4-byte function pointer (far code) and 6-byte upvalue values for C,
// a prototype pointer and 2-byte upvalue pointers for Lua.
constexpr std::size_t luai_devsizestring(std::size_t len) {
    return 10 + len + 1;
}
constexpr std::size_t luai_devsizeudata(std::size_t len) {
    return 10 + len;
}
constexpr std::size_t luai_devsizecclosure(int n) {
    return 20 + 6 * static_cast<std::size_t>(n) - 6;
}
constexpr std::size_t luai_devsizelclosure(int n) {
    return 14 + 2 * static_cast<std::size_t>(n) - 2;
}

#endif
