#include "ldevheap.h"

DeviceHeap::DeviceHeap()
    : start_(DEVICE_HEAP_START / 2),
      limit_(DEVICE_STACK_START / 2),
      break_(DEVICE_HEAP_START / 2),
      size_(UNITS, 0),
      free_(UNITS, 0),
      free_end_(UNITS, 0),
      tree_(2 * UNITS, 0) {}

void DeviceHeap::tree_set(unsigned start, unsigned units) {
  unsigned i = start + UNITS;
  tree_[i] = static_cast<uint16_t>(units);
  for (i /= 2; i >= 1; i /= 2) {
    uint16_t m = tree_[2 * i] > tree_[2 * i + 1] ? tree_[2 * i] : tree_[2 * i + 1];
    if (tree_[i] == m) break;
    tree_[i] = m;
  }
}

int DeviceHeap::find_first_fit(unsigned units) const {
  if (tree_[1] < units) return -1;
  unsigned i = 1;
  while (i < UNITS) i = tree_[2 * i] >= units ? 2 * i : 2 * i + 1;
  return static_cast<int>(i - UNITS);
}

void DeviceHeap::set_free(unsigned start, unsigned units) {
  size_[start] = static_cast<uint16_t>(units);
  free_[start] = 1;
  free_end_[start + units - 1] = static_cast<uint16_t>(start);
  tree_set(start, units);
}

void DeviceHeap::unset_free(unsigned start) {
  free_[start] = 0;
  tree_set(start, 0);
}

void DeviceHeap::free_extent(unsigned start, unsigned units) {
  unsigned end = start + units;
  if (end < break_ && free_[end]) {  // merge with the next block
    units += size_[end];
    unset_free(end);
    end = start + units;
  }
  if (start > start_) {  // merge with the previous block
    unsigned prev = free_end_[start - 1];
    if (free_[prev] && prev + size_[prev] == start) {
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
    unsigned have = size_[start];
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
  size_[start] = static_cast<uint16_t>(units);
  return static_cast<uint16_t>((start + 1) * 2);
}

void DeviceHeap::release(uint16_t address) {
  unsigned start = address / 2u - 1;
  free_extent(start, size_[start]);
}

uint16_t DeviceHeap::resize(uint16_t address, unsigned bytes) {
  unsigned start = address / 2u - 1;
  unsigned have = size_[start];
  unsigned units = units_for(bytes);
  if (units <= have) {
    if (have - units >= 2) {
      size_[start] = static_cast<uint16_t>(units);
      free_extent(start + units, have - units);
    }
    return address;
  }
  unsigned end = start + have;
  if (end == break_ && start + units <= limit_) {  // the top block grows into the break
    break_ = start + units;
    size_[start] = static_cast<uint16_t>(units);
    return address;
  }
  if (end < break_ && free_[end] && have + size_[end] >= units) {  // into the next free block
    unsigned total = have + size_[end];
    unset_free(end);
    if (total - units >= 2) {
      set_free(start + units, total - units);
    } else {
      units = total;
    }
    size_[start] = static_cast<uint16_t>(units);
    return address;
  }
  uint16_t moved = allocate(bytes);
  if (moved == 0) return 0;
  release(address);
  return moved;
}
