// Memory of the device's Lua state: every allocation counted in device bytes
// and placed in the model of the data segment's heap (ldevheap.h), the
// memory limit, the collector-blocked flag and the collector requests.
//
// The allocator may run the collector in the middle of an allocation (to
// stay under the limit, or when the system heap fails). The core was not
// written for that, so while it does (`alloc_gc'), the collector leaves
// stacks and the string table at their size, calls no finalizers, and marks
// the objects the core is building (LdevAnchor, ldevguard.h) as roots.
#include <sys/mman.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

#include "ldevguard.h"
#include "ldevheap.h"
#include "ldevice.h"
#include "ldevvm.h"
#include "lfunc.h"
#include "lgc.h"
#include "lstate.h"

namespace {

size_t bytes_in_use(const global_State* g) {
    return g->totalbytes;
}

// Runs a collection from inside the allocator.
template <class Collect>
void collect_in_allocation(lua_State* L, Collect collect) {
    LdevCollectingInAllocation collecting(G(L)->dev);
    collect(L);
}

void full_collection(lua_State* L) {
    luaC_fullgc(L);
}

void collection_step(lua_State* L) {
    global_State* g = G(L);
    if (g->GCthreshold > g->totalbytes) g->GCthreshold = g->totalbytes;  // a step now, not a debt
    luaC_step(L);
}

#if defined(NIMBARO_GC_STRESS_SWITCH)
// The stress modes make every growing allocation a place where the collector
// runs, so that code which holds a value the collector cannot see across an
// allocation fails at once instead of only when the heap happens to run out
// there.
void stress_collection(lua_State* L) {
    switch (G(L)->dev.gc_stress) {
        case LdevGcStress::full:
            collect_in_allocation(L, full_collection);
            break;
        case LdevGcStress::step:
            collect_in_allocation(L, collection_step);
            break;
        case LdevGcStress::none:
            break;
    }
}

LdevGcStress stress_from_environment() {
    const char* mode = std::getenv("NIMBARO_GC_STRESS");
    if (!mode || !*mode) return LdevGcStress::none;
    if (std::strcmp(mode, "full") == 0) return LdevGcStress::full;
    if (std::strcmp(mode, "step") == 0) return LdevGcStress::step;
    // A mistyped mode must not pass for a stress run.
    std::fprintf(stderr, "NIMBARO_GC_STRESS: unknown mode \"%s\" (full, step or empty)\n", mode);
    std::abort();
}
#endif

// A growth by `delta' bytes may proceed while the bytes in use stay below
// limit - delta; at most one whole collection cycle is spent finding room.
bool limit_allows(lua_State* L, size_t delta) {
    global_State* g = G(L);
    size_t limit = g->dev.memory_limit;
    if (delta > limit) return false;
    size_t room = limit - delta;
    if (!ldev_gc_blocked(g->dev)) {
        int pauses = 0;
        while (bytes_in_use(g) >= room) {
            if (g->gcstate == GCSpause && ++pauses >= 2) break;
            collect_in_allocation(L, collection_step);
        }
    }
    return bytes_in_use(g) < room;
}

// The collector request "set memory limit", k in KiB: the limit is k * 1024
// in 16 bits (64 gives 0, none), and is raised above the bytes in use when
// a full collection cannot get below it.
int set_memory_limit(lua_State* L, int k) {
    global_State* g = G(L);
    uint16_t limit = static_cast<uint16_t>(static_cast<unsigned>(k) * 1024u);
    if (limit != 0 && bytes_in_use(g) > limit) {
        luaC_fullgc(L);
        if (bytes_in_use(g) > limit)
            limit = static_cast<uint16_t>((bytes_in_use(g) / 1024 + 1) * 1024);
    }
    g->dev.memory_limit = limit;
    return limit / 1024;
}

#if defined(LUAI_NO_DEVICE_MEMORY)
void* ldev_alloc_limited(lua_State* L, void* block, size_t old_size, size_t new_size) {
    if (new_size > old_size && G(L)->dev.memory_limit != 0 && !limit_allows(L, new_size - old_size))
        return nullptr;
    void* p = ldev_alloc(nullptr, block, old_size, new_size);
    if (!p && new_size) {
        collect_in_allocation(L, full_collection);
        p = ldev_alloc(nullptr, block, old_size, new_size);
    }
    return p;
}
#endif

int step(lua_State* L, int kib) {
    global_State* g = G(L);
    if (ldev_gc_blocked(g->dev)) return 1;
    lu_mem a = static_cast<lu_mem>(kib) << 10;
    g->GCthreshold = a <= g->totalbytes ? g->totalbytes - a : 0;
    while (g->GCthreshold <= g->totalbytes) {
        luaC_step(L);
        if (g->gcstate == GCSpause) return 1;
        if (ldev_gc_blocked(g->dev)) return 1;  // a step ran into the flag
    }
    return 0;
}

}  // namespace

void* ldev_alloc(void*, void* block, size_t, size_t new_size) {
    if (new_size == 0) {
        std::free(block);
        return nullptr;
    }
    return std::realloc(block, new_size);
}

namespace {

// Host memory mirrors the device heap: the host block of the device block
// at address a lies at arena + ARENA_SCALE * a. No host object is more than
// ARENA_SCALE times its device size (checked below), so host blocks never
// overlap, and a block's address follows from its host pointer.
constexpr size_t ARENA_SCALE = 4;
constexpr size_t ARENA_SIZE = ARENA_SCALE * DEVICE_STACK_START;
static_assert(ARENA_SIZE <= LDEV_ARENA_SPAN && ARENA_SCALE == 4,
              "luai_pointerhash reads the device address from the arena offset");

// The arena on a multiple of LDEV_ARENA_SPAN, zeroed: mapped pages, of which
// only those the heap reaches become resident.
[[maybe_unused]] unsigned char* map_arena() {
    const size_t span = 2 * LDEV_ARENA_SPAN;
    void* p = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    const uintptr_t start = reinterpret_cast<uintptr_t>(p);
    const uintptr_t aligned = (start + LDEV_ARENA_SPAN - 1) & ~(LDEV_ARENA_SPAN - 1);
    if (aligned > start) munmap(p, aligned - start);
    munmap(reinterpret_cast<void*>(aligned + LDEV_ARENA_SPAN),
           start + span - aligned - LDEV_ARENA_SPAN);
    return reinterpret_cast<unsigned char*>(aligned);
}

[[maybe_unused]] void unmap_arena(unsigned char* arena) {
    munmap(arena, LDEV_ARENA_SPAN);
}

[[maybe_unused]] void* host_of(global_State* g, uint16_t address) {
    return g->dev.arena + ARENA_SCALE * address;
}

uint16_t address_of(const global_State* g, const void* p) {
    return static_cast<uint16_t>((static_cast<const unsigned char*>(p) - g->dev.arena) /
                                 ARENA_SCALE);
}

#if !defined(LUAI_NO_DEVICE_MEMORY)

static_assert(sizeof(TValue) <= ARENA_SCALE * luai_devsizeof(TValue));
static_assert(sizeof(Node) <= ARENA_SCALE * luai_devsizeof(Node));
static_assert(sizeof(CallInfo) <= ARENA_SCALE * luai_devsizeof(CallInfo));
static_assert(sizeof(LocVar) <= ARENA_SCALE * luai_devsizeof(LocVar));
static_assert(sizeof(Table) <= ARENA_SCALE * luai_devsizeof(Table));
static_assert(sizeof(UpVal) <= ARENA_SCALE * luai_devsizeof(UpVal));
static_assert(sizeof(Proto) <= ARENA_SCALE * luai_devsizeof(Proto));
static_assert(sizeof(lua_State) <= ARENA_SCALE * luai_devsizeof(lua_State));
static_assert(sizeof(Proto*) <= ARENA_SCALE * luai_devsizeof(Proto*));
static_assert(sizeof(TString) + 1 <= ARENA_SCALE * luai_devsizestring(0));
static_assert(sizeof(Udata) <= ARENA_SCALE * luai_devsizeudata(0));
static_assert(sizeLclosure(0) <= ARENA_SCALE * luai_devsizelclosure(0));
static_assert(sizeCclosure(0) <= ARENA_SCALE * luai_devsizecclosure(0));
static_assert(sizeof(TValue) <= ARENA_SCALE * 6 && sizeof(UpVal*) <= ARENA_SCALE * 2);

// The sanitizer build sees the arena's free parts as unaddressable.
void mark_usable(void* p, size_t size, bool usable) {
#if defined(__SANITIZE_ADDRESS__)
    if (usable)
        __asan_unpoison_memory_region(p, size);
    else
        __asan_poison_memory_region(p, size);
#else
    (void)p, (void)size, (void)usable;
#endif
}

// Places the block in the device heap and its host part in the arena; null
// when the device heap has no room.
void* place(global_State* g, void* block, size_t old_size, size_t new_size, size_t dev_new_size) {
    if (new_size > ARENA_SCALE * dev_new_size) std::abort();  // a size the arena cannot hold
    DeviceHeap& heap = *g->dev.heap;
    uint16_t address = block ? address_of(g, block) : 0;
    uint16_t placed = address == 0 ? heap.allocate(static_cast<unsigned>(dev_new_size))
                                   : heap.resize(address, static_cast<unsigned>(dev_new_size));
    if (placed == 0) return nullptr;
    void* p = host_of(g, placed);
    if (block && placed != address) {
        mark_usable(p, new_size, true);
        std::memcpy(p, block, old_size < new_size ? old_size : new_size);
        mark_usable(block, old_size, false);
    } else if (new_size > old_size) {
        mark_usable(static_cast<char*>(p) + old_size, new_size - old_size, true);
    } else {
        mark_usable(static_cast<char*>(p) + new_size, old_size - new_size, false);
    }
    return p;
}
#endif

}  // namespace

void* luai_devrealloc(lua_State* L, void* block, size_t old_size, size_t new_size,
                      size_t dev_old_size, size_t dev_new_size) {
    global_State* g = G(L);
    if (g->frealloc != ldev_alloc) return (*g->frealloc)(g->ud, block, old_size, new_size);
#if defined(LUAI_NO_DEVICE_MEMORY)
    (void)dev_old_size;
    (void)dev_new_size;
    return ldev_alloc_limited(L, block, old_size, new_size);
#else
    if (new_size == 0) {
        if (block) {
            g->dev.heap->release(address_of(g, block));
            mark_usable(block, old_size, false);
        }
        return nullptr;
    }
    if (dev_new_size > dev_old_size) {
#if defined(NIMBARO_GC_STRESS_SWITCH)
        if (g->dev.gc_stress != LdevGcStress::none) stress_collection(L);
#endif
        if (g->dev.memory_limit != 0 && !limit_allows(L, dev_new_size - dev_old_size))
            return nullptr;
    }
    void* p = place(g, block, old_size, new_size, dev_new_size);
    if (!p) {  // the heap is full: collect and try once more
        collect_in_allocation(L, full_collection);
        p = place(g, block, old_size, new_size, dev_new_size);
    }
    return p;
#endif
}

void luai_devinit(global_State* g) {
    luai_devstateinit(&g->dev);
    g->dev.heap = nullptr;
    g->dev.arena = nullptr;
    g->dev.main_address = 0;
#if !defined(LUAI_NO_DEVICE_MEMORY)
    if (g->frealloc == ldev_alloc) {
        g->dev.heap = new DeviceHeap();
        g->dev.arena = map_arena();
        mark_usable(g->dev.arena, ARENA_SIZE, false);
        // The state's own block, allocated before there was a heap, comes first.
        g->dev.main_address = g->dev.heap->allocate(luai_devsizeof(LG));
    }
#endif
}

void luai_devopened(lua_State* L) {
#if defined(NIMBARO_GC_STRESS_SWITCH)
    // Only now: collecting while the state is being made would meet a thread
    // without a stack and names not yet fixed.
    G(L)->dev.gc_stress = stress_from_environment();
#else
    (void)L;
#endif
}

bool ldev_set_gc_stress(lua_State* L, LdevGcStress mode) {
#if defined(NIMBARO_GC_STRESS_SWITCH)
    G(L)->dev.gc_stress = mode;
    return true;
#else
    (void)L, (void)mode;
    return false;
#endif
}

LdevGcStress ldev_gc_stress(lua_State* L) {
    return G(L)->dev.gc_stress;
}

void luai_devclose(global_State* g) {
#if !defined(LUAI_NO_DEVICE_MEMORY)
    if (g->dev.arena) {
        mark_usable(g->dev.arena, ARENA_SIZE, true);
        unmap_arena(g->dev.arena);
    }
#endif
    delete g->dev.heap;
    g->dev.heap = nullptr;
    g->dev.arena = nullptr;
}

uint16_t ldev_device_address(lua_State* L, int index) {
    const void* p = lua_topointer(L, index);
    if (!p) return 0;
    size_t extra = 0;
    if (lua_type(L, index) == LUA_TUSERDATA) {  // the pointer is to the data
        p = static_cast<const Udata*>(p) - 1;
        extra = 10;
    }
    const global_State* g = G(L);
    if (!g->dev.heap) return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(p));
    if (p == g->mainthread) return g->dev.main_address;
    return static_cast<uint16_t>(address_of(g, p) + extra);
}

size_t ldev_bytes_in_use(lua_State* L) {
    return bytes_in_use(G(L));
}

size_t ldev_memory_limit(lua_State* L) {
    return G(L)->dev.memory_limit;
}

size_t ldev_heap_used(lua_State* L) {
    const DeviceHeap* heap = G(L)->dev.heap;
    return heap ? heap->used_bytes() : 0;
}

size_t ldev_heap_blocks(lua_State* L) {
    const DeviceHeap* heap = G(L)->dev.heap;
    return heap ? heap->used_blocks() : 0;
}

uint16_t ldev_heap_break(lua_State* L) {
    const DeviceHeap* heap = G(L)->dev.heap;
    return heap ? heap->break_address() : static_cast<uint16_t>(DEVICE_HEAP_START);
}

int luai_devgc(lua_State* L, int what, int data) {
    global_State* g = G(L);
    switch (what) {
        case LUA_GCSTOP:
            ldev_gc_block(g->dev, LDEV_GC_STOPPED);
            return 0;
        case LUA_GCRESTART:
            ldev_gc_unblock(g->dev);
            return 0;
        case LUA_GCCOLLECT:
            luaC_fullgc(L);
            return 0;
        case LUA_GCCOUNT:
            return static_cast<int>(bytes_in_use(g) >> 10);
        case LUA_GCCOUNTB:
            return static_cast<int>(bytes_in_use(g) & 0x3FF);
        case LUA_GCSTEP:
            return step(L, data);
        case LUA_GCSETPAUSE: {
            int previous = g->gcpause;
            g->gcpause = data;
            return previous;
        }
        case LUA_GCSETSTEPMUL: {
            int previous = g->gcstepmul;
            g->gcstepmul = data;
            return previous;
        }
        case LDEV_GCSETMEMLIMIT:
            return set_memory_limit(L, data);
        case LDEV_GCGETMEMLIMIT:
            return g->dev.memory_limit / 1024;
        default:
            return -1;
    }
}

void luai_errorraised(lua_State* L) {
    ldev_gc_unblock(G(L)->dev);
}
