// Memory of the device's Lua state: the allocator with the memory limit, the
// collector-blocked flag and the collector requests of lua_gc.
//
// The allocator may run the collector in the middle of an allocation (to
// stay under the limit, or when the system heap fails). The core was not
// written for that, so while it does (`alloc_gc'), the collector leaves
// stacks and the string table at their size, calls no finalizers, and marks
// the objects the core is building (luai_anchor) as roots.
#include <cstdlib>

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

void* ldev_alloc(void* ud, void* block, size_t old_size, size_t new_size) {
  if (new_size == 0) {
    std::free(block);
    return nullptr;
  }
  lua_State* L = static_cast<lua_State*>(ud);
  if (L && new_size > old_size && G(L)->dev.memory_limit != 0 && !limit_allows(L, new_size - old_size))
    return nullptr;
  void* p = std::realloc(block, new_size);
  if (!p && L) {
    collect_in_allocation(L, full_collection);
    p = std::realloc(block, new_size);
  }
  return p;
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
