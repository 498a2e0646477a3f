// Scope guards for the collector's flags and for the objects under
// construction. However their scope is left, by its end, by a Lua error or
// by one of the machine's exceptions passing through (exit, exec, time-out),
// the flag or the anchor count is put back, so that no exception can leave
// the collector blocked or an object pinned for good. Each is a scope an error
// must unwind (`unwind_scopes'): an error raised inside one is thrown, never
// jumped over it.
#ifndef ldevguard_h
#define ldevguard_h

#include <cstdlib>

#include "ldevstate.h"

// The collector is blocked for the scope (a collection running, a chunk
// loading) and unblocked at its end, for every reason (ldevstate.h).
class LdevBlockCollector {
  public:
    LdevBlockCollector(LdevGlobal& dev, LdevGcBlock reason) : dev_(dev) {
        ldev_gc_block(dev_, reason);
        ++dev_.unwind_scopes;
    }
    ~LdevBlockCollector() {
        ldev_gc_unblock(dev_);
        --dev_.unwind_scopes;
    }
    LdevBlockCollector(const LdevBlockCollector&) = delete;
    LdevBlockCollector& operator=(const LdevBlockCollector&) = delete;

  private:
    LdevGlobal& dev_;
};

// The allocator is collecting for the scope; the flag is restored after.
class LdevCollectingInAllocation {
  public:
    explicit LdevCollectingInAllocation(LdevGlobal& dev) : dev_(dev), was_(dev.alloc_gc) {
        dev_.alloc_gc = true;
        ++dev_.unwind_scopes;
    }
    ~LdevCollectingInAllocation() {
        dev_.alloc_gc = was_;
        --dev_.unwind_scopes;
    }
    LdevCollectingInAllocation(const LdevCollectingInAllocation&) = delete;
    LdevCollectingInAllocation& operator=(const LdevCollectingInAllocation&) = delete;

  private:
    LdevGlobal& dev_;
    bool was_;
};

// Keeps `o' (may be null: nothing to keep) as a root of every collection
// that runs inside the scope's allocations, while only a C local holds it.
// Anchors nest only as deep as one object's construction allocates another
// (a few levels, well below LDEV_MAX_ANCHORS); running out would let a live
// object be freed, so that stops the program instead.
class LdevAnchor {
  public:
    LdevAnchor(LdevGlobal& dev, GCObject* o) : dev_(dev), saved_(dev.nanchors) {
        ++dev_.unwind_scopes;
        if (!o) return;
        if (dev_.nanchors >= LDEV_MAX_ANCHORS) std::abort();
        dev_.anchors[dev_.nanchors++] = o;
    }
    ~LdevAnchor() {
        dev_.nanchors = saved_;
        --dev_.unwind_scopes;
    }
    LdevAnchor(const LdevAnchor&) = delete;
    LdevAnchor& operator=(const LdevAnchor&) = delete;

  private:
    LdevGlobal& dev_;
    int saved_;
};

// Calls a C function for the core: a scope an error must unwind, as it may
// hold C++ objects of its own, unless it is the plain raiser (ldevice.h).
// Left by an error, the count is put back by the protected call that catches it.
inline int ldev_call_c(LdevGlobal& dev, lua_State* L, lua_CFunction f) {
    const uint32_t own = f != dev.plain_raiser;
    dev.unwind_scopes += own;
    const int n = f(L);
    dev.unwind_scopes -= own;
    return n;
}

#endif
