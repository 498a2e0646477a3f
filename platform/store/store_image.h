#pragma once
// The file store as the host keeps it between runs: a store image holds the area table
// and the used bytes of the store, nothing of the free part. Images are checked before
// anything of them reaches device memory, and are written only when the store they
// hold is consistent, so a half-loaded or half-written store never exists.
// The file format is described in platform/store/README.md.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/store/store_map.h"

namespace platform {

using StoreTable = std::array<uint8_t, STORE_TABLE_BYTES>;

// An image holds at most the whole store, with its header, table and checksum: anything
// larger is not one, and is refused before it is read.
constexpr uint64_t MAX_STORE_IMAGE_BYTES =
    20 + STORE_TABLE_BYTES + 4 + (STORE_LIMIT - STORE_LOWEST);

struct StoreImage {
    uint32_t base = STORE_BASE;  // linear address of the first used byte (area 0's start)
    StoreTable table{};
    std::vector<uint8_t> used;  // from base up to and including the used end

    uint32_t first_free() const { return base + uint32_t(used.size()); }
    bool operator==(const StoreImage&) const = default;
};

// A store image that cannot be read, is refused, or cannot be written. The message
// names the file and the fault.
class StoreImageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A store address of the table: word W then byte H, standing for H * 4096 + W.
uint32_t table_address(const StoreTable& table, int record);
void set_table_address(StoreTable& table, int record, uint32_t address);
uint16_t table_count(const StoreTable& table, int area);
void set_table_count(StoreTable& table, int area, uint16_t count);

// A freshly formatted store: the OS entry in area 0, areas 1..16 empty at FILE_AREA_START.
StoreImage empty_store_image();

// The first inconsistency of the store an image holds, or nothing when it is sound:
// records in order and inside the store, every area a packed, name-ordered chain of
// entries of its own number that agrees with its count, trailers that repeat the size,
// the used end and the limit where the image says, record 18 equal to record 3.
std::optional<std::string> store_fault(const StoreImage& image);

// The file format. decode refuses (StoreImageError naming `file_name`) a truncated,
// corrupt or inconsistent image.
std::vector<uint8_t> encode_store_image(const StoreImage& image);
StoreImage decode_store_image(std::span<const uint8_t> bytes, const std::string& file_name);

// Refuses, before reading it, anything but a regular file of at most the size of the
// whole store.
StoreImage read_store_image(const std::filesystem::path& path);
// Refuses an inconsistent store; writes the image with the host's one writer, which
// replaces a file atomically, so the old image stays whole until the new one is.
void write_store_image(const std::filesystem::path& path, const StoreImage& image);

}  // namespace platform
