// The model of the data segment's heap: first fit, splitting, merging, the
// break, resizing in place; checked on fixed cases and against a plain
// list-based first-fit allocator on random sequences of allocations,
// releases and resizes.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "ldevheap.h"

namespace {

TEST(DeviceHeap, PlacesFirstFitAndMergesFreeBlocks) {
    DeviceHeap heap;
    uint16_t a = heap.allocate(10);  // 2-byte header, 10 bytes
    uint16_t b = heap.allocate(20);
    uint16_t c = heap.allocate(7);  // rounded to 8
    EXPECT_EQ(a, DEVICE_HEAP_START + 2);
    EXPECT_EQ(b, a + 12);
    EXPECT_EQ(c, b + 22);
    EXPECT_EQ(heap.break_address(), c + 8);

    heap.release(b);
    EXPECT_EQ(heap.allocate(6), b);      // the hole of b, split
    EXPECT_EQ(heap.allocate(8), b + 8);  // and the rest of it
    heap.release(a);
    heap.release(b);
    heap.release(b + 8);  // a, b and its rest merge
    EXPECT_EQ(heap.allocate(30), a);
    heap.release(c);  // the top block gives its room back
    EXPECT_EQ(heap.break_address(), c - 2);
    EXPECT_EQ(heap.allocate(0), c);  // an empty request still takes one unit of data
    EXPECT_EQ(heap.break_address(), c + 2);
}

TEST(DeviceHeap, ResizesInPlaceWhenItCan) {
    DeviceHeap heap;
    uint16_t a = heap.allocate(10);
    uint16_t b = heap.allocate(10);
    EXPECT_EQ(heap.resize(b, 100), b);  // the top block grows into the break
    EXPECT_EQ(heap.break_address(), b + 100);
    EXPECT_EQ(heap.resize(b, 50), b);  // shrinking gives the end back
    EXPECT_EQ(heap.break_address(), b + 50);
    heap.release(b);
    uint16_t c = heap.allocate(40);
    EXPECT_EQ(c, b);
    uint16_t d = heap.allocate(10);
    heap.release(c);
    EXPECT_EQ(heap.resize(a, 30), a);      // grows into the free block after it
    uint16_t moved = heap.resize(a, 500);  // no room beside it: moves to the top
    EXPECT_EQ(moved, d + 12);
}

TEST(DeviceHeap, NeverReachesTheStack) {
    DeviceHeap heap;
    unsigned placed = 0;
    while (heap.allocate(1000) != 0) placed++;
    EXPECT_EQ(placed, (DEVICE_STACK_START - DEVICE_HEAP_START) / 1002);
    EXPECT_LE(heap.break_address(), DEVICE_STACK_START);
    EXPECT_NE(heap.allocate(10), 0);  // small blocks still fit the rest
}

// A plain first-fit allocator over a list of blocks in address order.
class ListHeap {
  public:
    uint16_t allocate(unsigned bytes) {
        unsigned units = 1 + (bytes + 1) / 2;
        for (size_t i = 0; i < blocks_.size(); i++) {
            Block& f = blocks_[i];
            if (!f.free || f.units < units) continue;
            if (f.units - units >= 2) {
                blocks_.insert(blocks_.begin() + static_cast<long>(i) + 1,
                               Block{f.start + units, f.units - units, true});
                blocks_[i].units = units;
            }
            blocks_[i].free = false;
            return address(blocks_[i]);
        }
        if (top() + units > DEVICE_STACK_START / 2) return 0;
        blocks_.push_back(Block{top(), units, false});
        return address(blocks_.back());
    }
    void release(uint16_t a) {
        size_t i = find(a);
        blocks_[i].free = true;
        if (i + 1 < blocks_.size() && blocks_[i + 1].free) {
            blocks_[i].units += blocks_[i + 1].units;
            blocks_.erase(blocks_.begin() + static_cast<long>(i) + 1);
        }
        if (i > 0 && blocks_[i - 1].free) {
            blocks_[i - 1].units += blocks_[i].units;
            blocks_.erase(blocks_.begin() + static_cast<long>(i));
            i--;
        }
        if (i + 1 == blocks_.size()) blocks_.pop_back();
    }
    uint16_t resize(uint16_t a, unsigned bytes) {
        unsigned units = 1 + (bytes + 1) / 2;
        size_t i = find(a);
        if (units <= blocks_[i].units) {
            if (blocks_[i].units - units >= 2) {  // the end is released like a block of its own
                Block tail{blocks_[i].start + units, blocks_[i].units - units, false};
                blocks_[i].units = units;
                blocks_.insert(blocks_.begin() + static_cast<long>(i) + 1, tail);
                release(address(tail));
            }
            return a;
        }
        if (i + 1 == blocks_.size() && blocks_[i].start + units <= DEVICE_STACK_START / 2) {
            blocks_[i].units = units;  // the top block grows into the break
            return a;
        }
        if (i + 1 < blocks_.size() && blocks_[i + 1].free &&
            blocks_[i].units + blocks_[i + 1].units >= units) {
            unsigned total = blocks_[i].units + blocks_[i + 1].units;
            if (total - units >= 2) {
                blocks_[i + 1] = Block{blocks_[i].start + units, total - units, true};
            } else {
                units = total;
                blocks_.erase(blocks_.begin() + static_cast<long>(i) + 1);
            }
            blocks_[i].units = units;
            return a;
        }
        uint16_t moved = allocate(bytes);
        if (moved != 0) release(a);
        return moved;
    }
    uint16_t break_address() const { return static_cast<uint16_t>(top() * 2); }
    unsigned used_bytes() const {
        unsigned units = 0;
        for (const Block& b : blocks_) units += b.free ? 0 : b.units;
        return units * 2;
    }

  private:
    struct Block {
        unsigned start, units;
        bool free;
    };
    static uint16_t address(const Block& b) { return static_cast<uint16_t>((b.start + 1) * 2); }
    unsigned top() const {
        return blocks_.empty() ? DEVICE_HEAP_START / 2
                               : blocks_.back().start + blocks_.back().units;
    }
    size_t find(uint16_t a) const {
        for (size_t i = 0;; i++)
            if (address(blocks_[i]) == a) return i;
    }
    std::vector<Block> blocks_;
};

TEST(DeviceHeap, AgreesWithAPlainFirstFitList) {
    DeviceHeap heap;
    ListHeap list;
    std::mt19937 random(5);
    std::vector<uint16_t> live;
    auto some_bytes = [&] { return random() % 8 == 0 ? 1 + random() % 2000 : 1 + random() % 60; };
    for (int step = 0; step < 40000; step++) {
        unsigned choice = random() % 100;
        if (live.empty() || choice < 50) {
            unsigned bytes = some_bytes();
            uint16_t a = heap.allocate(bytes);
            ASSERT_EQ(a, list.allocate(bytes)) << "step " << step;
            if (a) live.push_back(a);
        } else if (choice < 60) {
            size_t k = random() % live.size();
            unsigned bytes = some_bytes();
            uint16_t a = heap.resize(live[k], bytes);
            ASSERT_EQ(a, list.resize(live[k], bytes)) << "step " << step;
            if (a) live[k] = a;
        } else {
            size_t k = random() % live.size();
            heap.release(live[k]);
            list.release(live[k]);
            live[k] = live.back();
            live.pop_back();
        }
        ASSERT_EQ(heap.break_address(), list.break_address()) << "step " << step;
        ASSERT_EQ(heap.used_bytes(), list.used_bytes()) << "step " << step;
    }
}

}  // namespace
