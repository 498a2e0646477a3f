#include "ldevheap.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

DeviceHeap::DeviceHeap()
    : start_(DEVICE_HEAP_START / 2),
      limit_(DEVICE_STACK_START / 2),
      break_(DEVICE_HEAP_START / 2),
      block_(UNITS, 0),
      free_end_(UNITS, 0),
      bucket_max_(BUCKETS, 0),
      group_max_(GROUPS, 0) {}

namespace {

#if defined(__SSE2__)
// Eight values as they count for first fit: a block word (FREE bit and
// units) gives its units when free, else 0; a summary is taken as it is.
template <bool BLOCK_WORDS>
__m128i load8(const uint16_t* values) {
  __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(values));
  if (!BLOCK_WORDS) return v;
  return _mm_and_si128(_mm_srai_epi16(v, 15), _mm_and_si128(v, _mm_set1_epi16(0x7FFF)));
}
#endif

template <bool BLOCK_WORDS>
uint16_t counted(uint16_t v) {
  if (!BLOCK_WORDS) return v;
  return (v & 0x8000) ? static_cast<uint16_t>(v & 0x7FFF) : 0;
}

// The largest of `n' (a multiple of 8) values.
template <bool BLOCK_WORDS>
uint16_t largest(const uint16_t* values, unsigned n) {
#if defined(__SSE2__)
  __m128i m = _mm_setzero_si128();
  for (unsigned i = 0; i < n; i += 8) m = _mm_max_epi16(m, load8<BLOCK_WORDS>(values + i));
  m = _mm_max_epi16(m, _mm_srli_si128(m, 8));
  m = _mm_max_epi16(m, _mm_srli_si128(m, 4));
  m = _mm_max_epi16(m, _mm_srli_si128(m, 2));
  return static_cast<uint16_t>(_mm_extract_epi16(m, 0));
#else
  uint16_t best = 0;
  for (unsigned i = 0; i < n; i++) best = counted<BLOCK_WORDS>(values[i]) > best ? counted<BLOCK_WORDS>(values[i]) : best;
  return best;
#endif
}

// Index of the first of `n' (a multiple of 8) values that is at least
// `units', or n. Sizes stay below 32768, so signed compares serve.
template <bool BLOCK_WORDS>
unsigned first_at_least(const uint16_t* values, unsigned n, unsigned units) {
#if defined(__SSE2__)
  const __m128i want = _mm_set1_epi16(static_cast<short>(units - 1));
  for (unsigned i = 0; i < n; i += 8) {
    __m128i v = load8<BLOCK_WORDS>(values + i);
    int mask = _mm_movemask_epi8(_mm_cmpgt_epi16(v, want));
    if (mask) return i + static_cast<unsigned>(__builtin_ctz(static_cast<unsigned>(mask))) / 2;
  }
  return n;
#else
  for (unsigned i = 0; i < n; i++)
    if (counted<BLOCK_WORDS>(values[i]) >= units) return i;
  return n;
#endif
}

}  // namespace

// The summaries of the bucket holding `start' and of its group: the largest
// free block starting in each.
void DeviceHeap::summarize(unsigned bucket) {
  uint16_t best = largest<true>(&block_[bucket * BUCKET_UNITS], BUCKET_UNITS);
  uint16_t old = bucket_max_[bucket];
  if (old == best) return;
  bucket_max_[bucket] = best;
  uint16_t& group = group_max_[bucket / GROUP_BUCKETS];
  if (best >= group) {
    group = best;
  } else if (old == group) {  // the group's largest shrank: look again
    group = largest<false>(&bucket_max_[bucket / GROUP_BUCKETS * GROUP_BUCKETS], GROUP_BUCKETS);
  }
}

int DeviceHeap::find_first_fit(unsigned units) const {
  unsigned g = first_at_least<false>(group_max_.data(), GROUPS, units);
  if (g == GROUPS) return -1;
  unsigned b = g * GROUP_BUCKETS + first_at_least<false>(&bucket_max_[g * GROUP_BUCKETS], GROUP_BUCKETS, units);
  return static_cast<int>(b * BUCKET_UNITS + first_at_least<true>(&block_[b * BUCKET_UNITS], BUCKET_UNITS, units));
}

void DeviceHeap::touch(unsigned start) {
  unsigned bucket = start / BUCKET_UNITS;
  for (unsigned i = 0; i < ntouched_; i++)
    if (touched_[i] == bucket) return;
  touched_[ntouched_++] = bucket;
}

void DeviceHeap::summarize_touched() {
  for (unsigned i = 0; i < ntouched_; i++) summarize(touched_[i]);
  ntouched_ = 0;
}

void DeviceHeap::set_free(unsigned start, unsigned units) {
  block_[start] = static_cast<uint16_t>(units | FREE);
  free_end_[start + units - 1] = static_cast<uint16_t>(start);
  touch(start);
}

void DeviceHeap::unset_free(unsigned start) {
  block_[start] &= static_cast<uint16_t>(~FREE);
  touch(start);
}

void DeviceHeap::free_extent(unsigned start, unsigned units) {
  unsigned end = start + units;
  if (end < break_ && (block_[end] & FREE)) {  // merge with the next block
    units += units_at(end);
    unset_free(end);
    end = start + units;
  }
  if (start > start_) {  // merge with the previous block
    unsigned prev = free_end_[start - 1];
    if ((block_[prev] & FREE) && prev + units_at(prev) == start) {
      unset_free(prev);
      units += start - prev;
      start = prev;
    }
  }
  if (end == break_) {
    break_ = start;  // room at the top goes back to the break
  } else {
    set_free(start, units);
  }
}

uint16_t DeviceHeap::allocate(unsigned bytes) {
  unsigned units = units_for(bytes);
  int found = find_first_fit(units);
  unsigned start;
  if (found >= 0) {
    start = static_cast<unsigned>(found);
    unsigned have = units_at(start);
    unset_free(start);
    if (have - units >= 2) {
      set_free(start + units, have - units);
    } else {
      units = have;
    }
  } else {
    if (break_ + units > limit_) return 0;
    start = break_;
    break_ += units;
  }
  block_[start] = static_cast<uint16_t>(units);
  summarize_touched();
  return static_cast<uint16_t>((start + 1) * 2);
}

void DeviceHeap::release(uint16_t address) {
  unsigned start = address / 2u - 1;
  free_extent(start, units_at(start));
  summarize_touched();
}

uint16_t DeviceHeap::resize(uint16_t address, unsigned bytes) {
  unsigned start = address / 2u - 1;
  unsigned have = units_at(start);
  unsigned units = units_for(bytes);
  if (units <= have) {
    if (have - units >= 2) {
      block_[start] = static_cast<uint16_t>(units);
      free_extent(start + units, have - units);
      summarize_touched();
    }
    return address;
  }
  unsigned end = start + have;
  if (end == break_ && start + units <= limit_) {  // the top block grows into the break
    break_ = start + units;
    block_[start] = static_cast<uint16_t>(units);
    return address;
  }
  if (end < break_ && (block_[end] & FREE) && have + units_at(end) >= units) {  // into the next free block
    unsigned total = have + units_at(end);
    unset_free(end);
    if (total - units >= 2) {
      set_free(start + units, total - units);
    } else {
      units = total;
    }
    block_[start] = static_cast<uint16_t>(units);
    summarize_touched();
    return address;
  }
  uint16_t moved = allocate(bytes);
  if (moved == 0) return 0;
  release(address);
  return moved;
}
