#include "ldevheap.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

DeviceHeap::DeviceHeap()
    : start_(DEVICE_HEAP_START / 2),
      limit_(DEVICE_STACK_START / 2),
      break_(DEVICE_HEAP_START / 2),
      block_(UNITS, 0),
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

// Redoes a bucket's summary after its largest free block left it, and its
// group's when that was the group's largest too. Summaries of buckets and
// groups are exact; the whole heap's is an upper bound (find_summarized).
void DeviceHeap::summarize(unsigned bucket) {
  uint16_t old = bucket_max_[bucket];
  uint16_t best = largest<true>(&block_[bucket * BUCKET_UNITS], BUCKET_UNITS);
  bucket_max_[bucket] = best;
  uint16_t& group = group_max_[bucket / GROUP_BUCKETS];
  if (best < old && old == group)
    group = largest<false>(&bucket_max_[bucket / GROUP_BUCKETS * GROUP_BUCKETS], GROUP_BUCKETS);
}

int DeviceHeap::find_first_fit(unsigned units) {
  // The lowest free block, when it fits, is the first fit.
  if (!lowest_known_) {
    int lowest = find_summarized(1);
    lowest_free_ = lowest < 0 ? UNITS : static_cast<unsigned>(lowest);
    lowest_known_ = true;
  }
  if (lowest_free_ < UNITS && units_at(lowest_free_) >= units) return static_cast<int>(lowest_free_);
  return find_summarized(units);
}

int DeviceHeap::find_summarized(unsigned units) {
  if (heap_max_ < units) return -1;
  unsigned g = first_at_least<false>(group_max_.data(), GROUPS, units);
  if (g == GROUPS) {
    heap_max_ = largest<false>(group_max_.data(), GROUPS);  // nothing fits: learn the true bound
    return -1;
  }
  unsigned b = g * GROUP_BUCKETS + first_at_least<false>(&bucket_max_[g * GROUP_BUCKETS], GROUP_BUCKETS, units);
  return static_cast<int>(b * BUCKET_UNITS + first_at_least<true>(&block_[b * BUCKET_UNITS], BUCKET_UNITS, units));
}

void DeviceHeap::rescan(unsigned bucket) {
  for (unsigned i = 0; i < nrescan_; i++)
    if (rescan_[i] == bucket) return;
  rescan_[nrescan_++] = bucket;
}

void DeviceHeap::summarize_touched() {
  for (unsigned i = 0; i < nrescan_; i++) summarize(rescan_[i]);
  nrescan_ = 0;
}

void DeviceHeap::set_free(unsigned start, unsigned units) {
  block_[start] = static_cast<uint16_t>(units | FREE);
  block_[start + units - 1] = static_cast<uint16_t>(start);  // its footer: where it starts
  if (lowest_known_ && start < lowest_free_) lowest_free_ = start;
  // A new free block can only raise the summaries.
  unsigned bucket = start / BUCKET_UNITS;
  if (units > bucket_max_[bucket]) {
    bucket_max_[bucket] = static_cast<uint16_t>(units);
    uint16_t& group = group_max_[bucket / GROUP_BUCKETS];
    if (units > group) group = static_cast<uint16_t>(units);
    if (units > heap_max_) heap_max_ = static_cast<uint16_t>(units);
  }
}

void DeviceHeap::unset_free(unsigned start) {
  unsigned units = units_at(start);
  block_[start] &= static_cast<uint16_t>(~FREE);
  // Only the removal of a bucket's largest can lower the summaries.
  if (units == bucket_max_[start / BUCKET_UNITS]) rescan(start / BUCKET_UNITS);
  if (start == lowest_free_) lowest_known_ = false;  // found again when needed
}

void DeviceHeap::free_extent(unsigned start, unsigned units) {
  unsigned end = start + units;
  if (end < break_ && (block_[end] & FREE)) {  // merge with the next block
    units += units_at(end);
    unset_free(end);
    end = start + units;
  }
  if (start > start_) {  // merge with the previous block
    unsigned prev = block_[start - 1];  // the footer, if a free block ends here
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
  used_units_ += units;
  used_blocks_++;
  summarize_touched();
  return static_cast<uint16_t>((start + 1) * 2);
}

void DeviceHeap::release(uint16_t address) {
  unsigned start = address / 2u - 1;
  used_units_ -= units_at(start);
  used_blocks_--;
  free_extent(start, units_at(start));
  summarize_touched();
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
      summarize_touched();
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
  unsigned total = have + units_at(end);  // into the free block after it
  unset_free(end);
  if (total - units >= 2) {
    set_free(start + units, total - units);
  } else {
    units = total;
  }
  block_[start] = static_cast<uint16_t>(units);
  summarize_touched();
  return true;
}
