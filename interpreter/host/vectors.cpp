/*
 * Redirects interrupts by rewriting their four-byte table entries, keeping each old entry in the
 * host's cell at the index its number has in SILENCED_VECTORS.
 */
#include "interpreter/host/vectors.h"

#include <cassert>

#include "platform/memory/device_map.h"

namespace interpreter {

namespace {
constexpr uint32_t vector_address(uint8_t n) {
    // Vector 0x09, for example, has its entry at 0x24.
    return 4u * n;
}

SavedVector* saved_slot(Host& host, uint8_t n) {
    for (size_t i = 0; i < SILENCED_VECTORS.size(); ++i)
        if (SILENCED_VECTORS[i] == n) return &host.saved_vectors[i];
    return nullptr;
}
}  // namespace

void silence_vector(Host& host, uint8_t n) {
    SavedVector* slot = saved_slot(host, n);
    assert(slot && "only the nine muted vectors have a save cell");
    if (!slot) return;
    platform::Memory& m = host.mem();
    // Has to precede the write below; silencing a vector twice would save the quiet handler's
    // address and lose the original.
    slot->contents = m.read32(vector_address(n));
    slot->saved = true;
    m.write32(vector_address(n), m.read32(vector_address(platform::VECTOR_QUIET)));
}

void restore_vector(Host& host, uint8_t n) {
    SavedVector* slot = saved_slot(host, n);
    if (!slot || !slot->saved) return;
    host.mem().write32(vector_address(n), slot->contents);
}

void silence_vectors(Host& host) {
    for (uint8_t n : SILENCED_VECTORS) silence_vector(host, n);
}

}  // namespace interpreter
