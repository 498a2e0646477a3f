/*
 * Moves a whole store between device memory and a host image. install lays an image down and keeps
 * a copy as the snapshot; capture rebuilds one from memory alone, so edits programs made there
 * show up against that snapshot.
 */
#include "platform/store/file_store.h"

namespace platform {

void FileStore::install(const StoreImage& image) {
    memory_.write16(STORE_TABLE_WORD, STORE_TABLE_WORD_VALUE);
    memory_.write_block(STORE_TABLE, image.table);
    memory_.fill(STORE_LOWEST, STORE_LIMIT - STORE_LOWEST, 0);
    memory_.write_block(image.base, image.used);
    snapshot_ = image;
}

void FileStore::attach(const std::filesystem::path& image_path) {
    install(read_store_image(image_path));
    // Set only once install has returned, so a refused image leaves the former path in place too.
    path_ = image_path;
}

StoreImage FileStore::capture() const {
    StoreImage image;
    memory_.read_block(STORE_TABLE, image.table);
    image.base = table_address(image.table, 0);
    const uint64_t first_free = uint64_t(table_address(image.table, RECORD_USED_END)) + 1;
    // A table that no longer makes sense keeps no used bytes; store_fault names the fault.
    if (image.base >= STORE_LOWEST && first_free >= image.base && first_free <= STORE_LIMIT) {
        image.used.resize(size_t(first_free - image.base));
        memory_.read_block(image.base, image.used);
    }
    return image;
}

void FileStore::write_back() {
    if (!path_) return;
    StoreImage image = capture();
    if (image == snapshot_) return;
    write_store_image(*path_, image);
    // Reached only when the write did not throw; otherwise the store still counts as changed.
    snapshot_ = std::move(image);
}

}  // namespace platform
