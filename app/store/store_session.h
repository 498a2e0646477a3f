#pragma once
// A store image opened for editing on the host: a machine holds the store in its
// memory, the launcher's own store routines change it there, and the image is written
// back whole (atomically) when something changed. An image that is refused on load is
// reported with the file and the fault, and nothing is changed.

#include <memory>
#include <string>

#include "app/cli/fault.h"
#include "launcher/store_editor.h"
#include "platform/machine/machine.h"

namespace app {

class StoreSession {
  public:
    static Expected<std::unique_ptr<StoreSession>> open(const std::string& path);

    launcher::StoreEditor& editor() { return editor_; }
    const std::string& path() const { return path_; }
    // Writes the image back when the store changed.
    Outcome save();

  private:
    StoreSession(const std::string& path, platform::MachineSettings settings)
        : path_(path), machine_(std::move(settings)), editor_(machine_) {}

    std::string path_;
    platform::Machine machine_;
    launcher::StoreEditor editor_;
};

// A store change that failed, in words: STORE_REFUSED and STORE_NO_ROOM.
std::string store_change_fault(int16_t result);

}  // namespace app
