#pragma once
// The heap of the launcher's data segment: what is left of its 64 KiB after the static
// data and the stack. Only one user takes from it, the temporary pointer list of a
// store change, so the model keeps a byte count; an allocation beyond what is free
// fails, as the runtime's would.

#include <cstdint>
#include <optional>

namespace launcher {

// 64 KiB less the static data (splash pictures, font, name tables, texts) and a stack
// that holds the 5600-byte listing buffer.
constexpr uint32_t LAUNCHER_HEAP_BYTES = 0xB000;

class NearHeap {
  public:
    explicit NearHeap(uint32_t free_bytes = LAUNCHER_HEAP_BYTES) : free_(free_bytes) {}

    // Heap memory held until the block goes.
    class Block {
      public:
        Block(NearHeap& heap, uint32_t bytes) : heap_(&heap), bytes_(bytes) {}
        Block(Block&& other) noexcept : heap_(other.heap_), bytes_(other.bytes_) {
            other.heap_ = nullptr;
        }
        Block(const Block&) = delete;
        Block& operator=(const Block&) = delete;
        Block& operator=(Block&&) = delete;
        ~Block() {
            if (heap_) heap_->free_ += bytes_;
        }

      private:
        NearHeap* heap_;
        uint32_t bytes_;
    };

    std::optional<Block> allocate(uint32_t bytes) {
        if (bytes > free_) return std::nullopt;
        free_ -= bytes;
        return std::optional<Block>(std::in_place, *this, bytes);
    }
    uint32_t free_bytes() const { return free_; }

  private:
    uint32_t free_;
};

}  // namespace launcher
