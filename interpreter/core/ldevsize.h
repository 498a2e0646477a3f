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
union TString;
union GCObject;

// No primary definition: a vector of a type without a device size does not
// compile, so no allocation site can go unnoticed.
template <class T> struct luai_DevSize;

#define LUAI_DEVSIZE(type, bytes) \
  template <> struct luai_DevSize<type> { static constexpr std::size_t value = (bytes); }

LUAI_DEVSIZE(char, 1);
LUAI_DEVSIZE(int, 2);                 // line information
LUAI_DEVSIZE(unsigned int, 4);        // Instruction: 32 bits
LUAI_DEVSIZE(struct lua_TValue, 6);   // 32-bit value field and 16-bit tag
LUAI_DEVSIZE(struct Node, 14);        // value (6), key value (6), next (2)
LUAI_DEVSIZE(struct LocVar, 6);       // name, start pc, end pc
LUAI_DEVSIZE(struct CallInfo, 12);    // base, func, top, savedpc, nresults, tailcalls
LUAI_DEVSIZE(struct Proto *, 2);
LUAI_DEVSIZE(union TString *, 2);
LUAI_DEVSIZE(union GCObject *, 2);

#undef LUAI_DEVSIZE

#define luai_devsizeof(t) (luai_DevSize<t>::value)

#endif
