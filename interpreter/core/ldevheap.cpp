#include "ldevheap.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

DeviceHeap::DeviceHeap()
    : start_(DEVICE_HEAP_START / 2), limit_(DEVICE_STACK_START / 2), break_(DEVICE_HEAP_START / 2) {
    fit_from_.fill(static_cast<uint16_t>(start_));
}

namespace {

// Index of the first of `n' values (n a multiple of 8, 16-byte aligned),
// from index `from' on, that is at least `units'; n when there is none.
// Sizes stay below 32768, so signed compares serve.
unsigned first_at_least(const uint16_t* values, unsigned n, unsigned from, unsigned units) {
#if defined(__SSE2__)
    const __m128i want = _mm_set1_epi16(static_cast<short>(units - 1));
    unsigned below = (1u << (2 * (from % 8))) - 1;  // mask bytes of the values before `from'
    for (unsigned i = from - from % 8; i < n; i += 8) {
        __m128i v = _mm_load_si128(reinterpret_cast<const __m128i*>(values + i));
        unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpgt_epi16(v, want))) & ~below;
        below = 0;
        if (mask) return i + static_cast<unsigned>(__builtin_ctz(mask)) / 2;
    }
    return n;
#else
    for (unsigned i = from; i < n; i++)
        if (values[i] >= units) return i;
    return n;
#endif
}

// The largest of `n' values (n a multiple of 8, 16-byte aligned).
uint16_t largest(const uint16_t* values, unsigned n) {
#if defined(__SSE2__)
    __m128i m = _mm_setzero_si128();
    for (unsigned i = 0; i < n; i += 8)
        m = _mm_max_epi16(m, _mm_load_si128(reinterpret_cast<const __m128i*>(values + i)));
    m = _mm_max_epi16(m, _mm_srli_si128(m, 8));
    m = _mm_max_epi16(m, _mm_srli_si128(m, 4));
    m = _mm_max_epi16(m, _mm_srli_si128(m, 2));
    return static_cast<uint16_t>(_mm_extract_epi16(m, 0));
#else
    uint16_t best = 0;
    for (unsigned i = 0; i < n; i++) best = values[i] > best ? values[i] : best;
    return best;
#endif
}

// The hints of the sizes `first' to `last' (of `n' hints, n a multiple of
// 8, 16-byte aligned) move to `at': down to it when LOWER, else up to it.
template <bool LOWER>
void move_hints(uint16_t* hints, unsigned n, unsigned first, unsigned last, unsigned at) {
#if defined(__SSE2__)
    const __m128i to = _mm_set1_epi16(static_cast<short>(at));
    const __m128i before = _mm_set1_epi16(static_cast<short>(static_cast<int>(first) - 1));
    const __m128i after = _mm_set1_epi16(static_cast<short>(last + 1));
    __m128i size = _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7);
    for (unsigned i = 0; i < n; i += 8) {
        __m128i* at_i = reinterpret_cast<__m128i*>(hints + i);
        __m128i v = _mm_load_si128(at_i);
        __m128i moved = LOWER ? _mm_min_epi16(v, to) : _mm_max_epi16(v, to);
        __m128i mine = _mm_and_si128(_mm_cmpgt_epi16(size, before), _mm_cmpgt_epi16(after, size));
        _mm_store_si128(at_i, _mm_or_si128(_mm_and_si128(mine, moved), _mm_andnot_si128(mine, v)));
        size = _mm_add_epi16(size, _mm_set1_epi16(8));
    }
#else
    for (unsigned s = first; s <= last && s < n; s++)
        if (LOWER ? hints[s] > at : hints[s] < at) hints[s] = static_cast<uint16_t>(at);
#endif
}

unsigned lowest_bit(uint64_t bits) {
    return static_cast<unsigned>(__builtin_ctzll(bits));
}

}  // namespace

// The first of the chunk's free blocks in `starts' that has `units', or -1.
int DeviceHeap::first_fit_in_chunk(unsigned chunk, uint64_t starts, unsigned units) const {
    for (; starts != 0; starts &= starts - 1) {
        unsigned start = chunk * CHUNK_UNITS + lowest_bit(starts);
        if (units_at(start) >= units) return static_cast<int>(start);
    }
    return -1;
}

int DeviceHeap::find_first_fit(unsigned units) {
    if (largest_bound_ < units) return -1;
    unsigned from = fit_from_[units < HINTED ? units : HINTED - 1];
    unsigned chunk = from / CHUNK_UNITS;
    uint64_t from_on = ~uint64_t{0} << (from % CHUNK_UNITS);
    int found = first_fit_in_chunk(chunk, free_starts_[chunk] & from_on, units);
    if (found >= 0) return found;
    chunk = first_at_least(chunk_largest_.data(), CHUNKS, chunk + 1, units);
    if (chunk == CHUNKS) {
        largest_bound_ =
            largest(chunk_largest_.data(), CHUNKS);  // nothing fits: learn the true bound
        return -1;
    }
    return first_fit_in_chunk(chunk, free_starts_[chunk], units);
}

// A free block of `units' at `start': the first fit of every size up to
// `units' is there or below.
void DeviceHeap::lower_hints(unsigned start, unsigned units) {
    move_hints<true>(fit_from_.data(), HINTED, 0, units < HINTED ? units : HINTED - 1, start);
}

// `units' were just taken from the first fit, and `start' follows them: no
// block of `units' or more starts before `start' now.
void DeviceHeap::raise_hints(unsigned units, unsigned start) {
    if (units < HINTED) move_hints<false>(fit_from_.data(), HINTED, units, HINTED - 1, start);
}

void DeviceHeap::add_free(unsigned start, unsigned units) {
    block_[start] = static_cast<uint16_t>(units | FREE);
    block_[start + units - 1] = static_cast<uint16_t>(start);  // its footer: where it starts
    unsigned chunk = start / CHUNK_UNITS;
    free_starts_[chunk] |= uint64_t{1} << (start % CHUNK_UNITS);
    chunk_largest_[chunk] = std::max(chunk_largest_[chunk], static_cast<uint16_t>(units));
    largest_bound_ = std::max(largest_bound_, static_cast<uint16_t>(units));
    lower_hints(start, units);
}

// The caller rescans the chunk if the block was its largest. Hints stay
// right: a block less only makes first fits lie higher.
void DeviceHeap::drop_free(unsigned start) {
    block_[start] &= static_cast<uint16_t>(~FREE);
    free_starts_[start / CHUNK_UNITS] &= ~(uint64_t{1} << (start % CHUNK_UNITS));
}

void DeviceHeap::rescan_chunk(unsigned chunk) {
    unsigned best = 0;
    for (uint64_t starts = free_starts_[chunk]; starts != 0; starts &= starts - 1) {
        unsigned units = units_at(chunk * CHUNK_UNITS + lowest_bit(starts));
        best = units > best ? units : best;
    }
    chunk_largest_[chunk] = static_cast<uint16_t>(best);
}

void DeviceHeap::free_extent(unsigned start, unsigned units) {
    unsigned end = start + units;
    unsigned next = end, next_units = 0;
    if (end < break_ && (block_[end] & FREE)) {  // merge with the next block
        next_units = units_at(end);
        units += next_units;
        drop_free(end);
        end = start + units;
    }
    if (start > start_) {                   // merge with the previous block
        unsigned prev = block_[start - 1];  // the footer, if a free block ends here
        if ((block_[prev] & FREE) && prev + units_at(prev) == start) {
            units += start - prev;
            start = prev;
        }
    }
    if (end == break_) {             // room at the top goes back to the break
        if (block_[start] & FREE) {  // with the previous block
            unsigned had = units_at(start);
            drop_free(start);
            if (had == chunk_largest_[start / CHUNK_UNITS]) rescan_chunk(start / CHUNK_UNITS);
        }
        break_ = start;
    } else {
        add_free(start, units);
    }
    // The next block's chunk, unless the merged block is its largest now.
    if (next_units != 0 && next_units == chunk_largest_[next / CHUNK_UNITS])
        rescan_chunk(next / CHUNK_UNITS);
}

uint16_t DeviceHeap::allocate(unsigned bytes) {
    unsigned units = units_for(bytes);
    int found = find_first_fit(units);
    unsigned start;
    if (found >= 0) {
        start = static_cast<unsigned>(found);
        unsigned have = units_at(start);
        drop_free(start);
        raise_hints(units, start + units);
        if (have - units >= 2) {
            add_free(start + units, have - units);
        } else {
            units = have;
        }
        if (have == chunk_largest_[start / CHUNK_UNITS]) rescan_chunk(start / CHUNK_UNITS);
    } else {
        if (break_ + units > limit_) return 0;
        start = break_;
        break_ += units;
        raise_hints(units, NOWHERE);  // no free block has `units'
    }
    block_[start] = static_cast<uint16_t>(units);
    used_units_ += units;
    used_blocks_++;
    return static_cast<uint16_t>((start + 1) * 2);
}

void DeviceHeap::release(uint16_t address) {
    unsigned start = address / 2u - 1;
    used_units_ -= units_at(start);
    used_blocks_--;
    free_extent(start, units_at(start));
}

uint16_t DeviceHeap::resize(uint16_t address, unsigned bytes) {
    unsigned start = address / 2u - 1;
    unsigned have = units_at(start);
    unsigned units = units_for(bytes);
    if (units <= have) {
        if (have - units >= 2) {  // the end goes back to the heap
            used_units_ -= have - units;
            block_[start] = static_cast<uint16_t>(units);
            free_extent(start + units, have - units);
        }
    } else if (grow_in_place(start, have, units)) {
        used_units_ += units_at(start) - have;
    } else {
        uint16_t moved = allocate(bytes);
        if (moved != 0) release(address);
        return moved;
    }
    return address;
}

bool DeviceHeap::grow_in_place(unsigned start, unsigned have, unsigned units) {
    unsigned end = start + have;
    if (end == break_) {  // the top block grows into the break
        if (start + units > limit_) return false;
        break_ = start + units;
        block_[start] = static_cast<uint16_t>(units);
        return true;
    }
    if (!(block_[end] & FREE) || have + units_at(end) < units) return false;
    unsigned next_units = units_at(end);  // into the free block after it
    unsigned total = have + next_units;
    drop_free(end);
    if (total - units >= 2) {
        add_free(start + units, total - units);
    } else {
        units = total;
    }
    if (next_units == chunk_largest_[end / CHUNK_UNITS]) rescan_chunk(end / CHUNK_UNITS);
    block_[start] = static_cast<uint16_t>(units);
    return true;
}
