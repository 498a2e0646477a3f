/*
 * Explains a missing work file from the state of the store: a note comes back only if the file is
 * not found and the room between the first free byte and the limit is smaller than the file.
 */
#include "app/run/store_room.h"

#include "devlib/handoff_map.h"
#include "launcher/store_editor.h"

namespace app {

std::optional<std::string> store_full_note(platform::Machine& machine) {
    launcher::StoreEditor editor(machine);
    launcher::StoreContext& store = editor.context();
    launcher::StorageEntryInfo info{};
    if (launcher::store_find(store, launcher::STORE_FILE_AREA, devlib::WORK_FILE_NAME, &info) !=
        launcher::STORE_NOT_FOUND)
        return std::nullopt;
    const uint32_t limit =
        launcher::far_to_linear(launcher::store_area_start(store, platform::RECORD_LIMIT));
    const uint32_t used_end = launcher::store_first_free(store);
    // Both values are unsigned, so a used end at or past the limit must count as 0 free bytes; the
    // bare difference would wrap to a huge number.
    const uint32_t free_bytes = limit > used_end ? limit - used_end : 0;
    if (free_bytes >= devlib::WORK_FILE_SIZE) return std::nullopt;
    return "the store is full: the launcher's work file \"" + std::string(devlib::WORK_FILE_NAME) +
           "\" needs " + std::to_string(devlib::WORK_FILE_SIZE) + " bytes and " +
           std::to_string(free_bytes) +
           " are free (remove entries with nimbaro store rm to make room)";
}

}  // namespace app
