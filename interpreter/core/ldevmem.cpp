// Memory of the device's Lua state: every allocation counted in device bytes
// and placed in the model of the data segment's heap (ldevheap.h), the
// memory limit, the collector-blocked flag and the collector requests.
//
// The allocator may run the collector in the middle of an allocation (to
// stay under the limit, or when the system heap fails). The core was not
// written for that, so while it does (`alloc_gc'), the collector leaves
// stacks and the string table at their size, calls no finalizers, and marks
// the objects the core is building (luai_anchor) as roots.
#include <cstdlib>
#include <new>

#include "ldevheap.h"
#include "ldevice.h"
#include "ldevvm.h"
#include "lgc.h"
#include "lstate.h"

namespace {

size_t bytes_in_use(const global_State* g) { return g->totalbytes; }

// Runs a collection from inside the allocator.
template <class Collect>
void collect_in_allocation(lua_State* L, Collect collect) {
  global_State* g = G(L);
  bool was = g->dev.alloc_gc;
  g->dev.alloc_gc = true;
  collect(L);
  g->dev.alloc_gc = was;
}

void full_collection(lua_State* L) { luaC_fullgc(L); }

void collection_step(lua_State* L) {
  global_State* g = G(L);
  if (g->GCthreshold > g->totalbytes) g->GCthreshold = g->totalbytes;  // a step now, not a debt
  luaC_step(L);
}

// A growth by `delta' bytes may proceed while the bytes in use stay below
// limit - delta; at most one whole collection cycle is spent finding room.
bool limit_allows(lua_State* L, size_t delta) {
  global_State* g = G(L);
  size_t limit = g->dev.memory_limit;
  if (delta > limit) return false;
  size_t room = limit - delta;
  if (!g->dev.gc_blocked) {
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
  if (g->dev.gc_blocked) return 1;
  lu_mem a = static_cast<lu_mem>(kib) << 10;
  g->GCthreshold = a <= g->totalbytes ? g->totalbytes - a : 0;
  while (g->GCthreshold <= g->totalbytes) {
    luaC_step(L);
    if (g->gcstate == GCSpause) return 1;
    if (g->dev.gc_blocked) return 1;  // a step ran into the flag
  }
  return 0;
}

}  // namespace

// Host blocks of ldev_alloc carry a header with the block's device address.
struct HostHeader {
  uint16_t address;
  uint16_t device_size;  // what the block asked of the device heap
  uint16_t unused[2];    // keeps the user part 8-aligned
};
static_assert(sizeof(HostHeader) == 8);

HostHeader* header_of(void* block) { return static_cast<HostHeader*>(block) - 1; }

void* ldev_alloc(void*, void* block, size_t, size_t new_size) {
  HostHeader* old = block ? header_of(block) : nullptr;
  if (new_size == 0) {
    std::free(old);
    return nullptr;
  }
  void* p = std::realloc(old, sizeof(HostHeader) + new_size);
  if (!p) return nullptr;
  HostHeader* h = static_cast<HostHeader*>(p);
  if (!old) h->address = 0;
  return h + 1;
}

namespace {

#if !defined(LUAI_NO_DEVICE_MEMORY)
// Places the block in the device heap, then resizes the host block; null
// when the device heap has no room (the host's own failure is fatal).
void* place(global_State* g, void* block, size_t new_size, size_t dev_old_size, size_t dev_new_size) {
  DeviceHeap& heap = *g->dev.heap;
  uint16_t address = block ? header_of(block)->address : 0;
  uint16_t placed = address == 0 ? heap.allocate(static_cast<unsigned>(dev_new_size))
                                 : heap.resize(address, static_cast<unsigned>(dev_new_size));
  (void)dev_old_size;
  if (placed == 0) return nullptr;
  void* p = ldev_alloc(nullptr, block, 0, new_size);
  if (!p) throw std::bad_alloc();
  HostHeader* h = header_of(p);
  g->dev.heap_bytes += dev_new_size - (block ? h->device_size : 0);
  h->address = placed;
  h->device_size = static_cast<uint16_t>(dev_new_size);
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
    if (block && header_of(block)->address) {
      g->dev.heap->release(header_of(block)->address);
      g->dev.heap_bytes -= header_of(block)->device_size;
    }
    return ldev_alloc(nullptr, block, old_size, 0);
  }
  if (dev_new_size > dev_old_size && g->dev.memory_limit != 0 &&
      !limit_allows(L, dev_new_size - dev_old_size))
    return nullptr;
  void* p = place(g, block, new_size, dev_old_size, dev_new_size);
  if (!p) {  // the heap is full: collect and try once more
    collect_in_allocation(L, full_collection);
    p = place(g, block, new_size, dev_old_size, dev_new_size);
  }
  return p;
#endif
}

void luai_devinit(global_State* g) {
  luai_devstateinit(&g->dev);
  g->dev.heap = nullptr;
  g->dev.heap_bytes = 0;
#if !defined(LUAI_NO_DEVICE_MEMORY)
  if (g->frealloc == ldev_alloc) {
    // The state's own block (allocated before there was a heap) comes first.
    g->dev.heap = new DeviceHeap();
    HostHeader* h = header_of(g->mainthread);
    h->address = g->dev.heap->allocate(luai_devsizeof(LG));
    h->device_size = luai_devsizeof(LG);
    g->dev.heap_bytes = luai_devsizeof(LG);
  }
#endif
}

void luai_devclose(global_State* g) {
  delete g->dev.heap;
  g->dev.heap = nullptr;
}

uint16_t ldev_device_address(lua_State* L, int index) {
  const void* p = lua_topointer(L, index);
  if (!p) return 0;
  size_t extra = 0;
  if (lua_type(L, index) == LUA_TUSERDATA) {  // the pointer is to the data
    p = static_cast<const Udata*>(p) - 1;
    extra = 10;
  }
  if (G(L)->frealloc != ldev_alloc || !G(L)->dev.heap)
    return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(p));
  return static_cast<uint16_t>(header_of(const_cast<void*>(p))->address + extra);
}

size_t ldev_heap_bytes(lua_State* L) { return G(L)->dev.heap_bytes; }

uint16_t ldev_heap_break(lua_State* L) {
  const DeviceHeap* heap = G(L)->dev.heap;
  return heap ? heap->break_address() : static_cast<uint16_t>(DEVICE_HEAP_START);
}

int luai_devgc(lua_State* L, int what, int data) {
  global_State* g = G(L);
  switch (what) {
    case LUA_GCSTOP: g->dev.gc_blocked = true; return 0;
    case LUA_GCRESTART: g->dev.gc_blocked = false; return 0;
    case LUA_GCCOLLECT: luaC_fullgc(L); return 0;
    case LUA_GCCOUNT: return static_cast<int>(bytes_in_use(g) >> 10);
    case LUA_GCCOUNTB: return static_cast<int>(bytes_in_use(g) & 0x3FF);
    case LUA_GCSTEP: return step(L, data);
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
    case LDEV_GCSETMEMLIMIT: return set_memory_limit(L, data);
    case LDEV_GCGETMEMLIMIT: return g->dev.memory_limit / 1024;
    default: return -1;
  }
}

void luai_anchor(lua_State* L, GCObject* o) {
  LdevGlobal& dev = G(L)->dev;
  lua_assert(dev.nanchors < LDEV_MAX_ANCHORS);
  if (dev.nanchors < LDEV_MAX_ANCHORS) dev.anchors[dev.nanchors] = o;
  dev.nanchors++;
}

void luai_unanchor(lua_State* L) { G(L)->dev.nanchors--; }

void luai_errorraised(lua_State* L) {
  G(L)->dev.gc_blocked = false;
  G(L)->dev.nanchors = 0;
}
