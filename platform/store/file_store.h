#pragma once
// The OS's file store in device memory. At machine start the store is laid out freshly
// formatted; an attached store image replaces it, and the store is written back to that
// image when the process ends (or is stopped) and the store changed.
//
// Programs never reach this object: they find the store through the word at 004E:0000
// and change it in memory, as on the device. This is only the OS's side of it.

#include <filesystem>
#include <optional>

#include "platform/memory/memory.h"
#include "platform/store/store_image.h"

namespace platform {

class FileStore {
  public:
    explicit FileStore(Memory& memory) : memory_(memory) {}

    // Lays out the given store: the table word, the table, the used bytes, and zero
    // free memory up to STORE_LIMIT. The image must be consistent (store_fault).
    void install(const StoreImage& image);
    void format() { install(empty_store_image()); }

    // Reads, checks and installs an image; nothing changes when it is refused.
    void attach(const std::filesystem::path& image_path);
    void detach() { path_.reset(); }
    const std::optional<std::filesystem::path>& image_path() const { return path_; }

    // The store as it stands in memory now.
    StoreImage capture() const;
    // Differs from what was last installed or written back.
    bool changed() const { return !(capture() == snapshot_); }
    // Writes the attached image when the store changed. A store left inconsistent in
    // memory is not written (StoreImageError), so the last good image stays.
    void write_back();

  private:
    Memory& memory_;
    std::optional<std::filesystem::path> path_;
    StoreImage snapshot_;
};

}  // namespace platform
