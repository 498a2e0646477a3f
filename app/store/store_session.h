#pragma once
// A store image opened for editing on the host: a machine holds the store in its
// memory, the launcher's own store routines change it there, and the image is written
// back whole (atomically) when something changed. An image that is refused on load is
// reported with the file and the fault, and nothing is changed.

#include <memory>
#include <string>

#include "app/cli/fault.h"
#include "launcher/store_editor.h"
#include "platform/host/host_lock.h"
#include "platform/machine/machine.h"

namespace app {

// What a session does with the image: a change holds the image's lock (host_lock.h)
// from before it is read until it is written back; reading alone needs no lock.
enum class StoreUse { Read, Change };

class StoreSession {
  public:
    static Expected<std::unique_ptr<StoreSession>> open(const std::string& path, StoreUse use);

    launcher::StoreEditor& editor() { return editor_; }
    const std::string& path() const { return path_; }
    // Writes the image back when the store changed.
    Outcome save();

  private:
    StoreSession(const std::string& path, std::unique_ptr<platform::HostLock> lock,
                 platform::MachineSettings settings)
        : path_(path), lock_(std::move(lock)), machine_(std::move(settings)), editor_(machine_) {}

    std::string path_;
    std::unique_ptr<platform::HostLock> lock_;
    platform::Machine machine_;
    launcher::StoreEditor editor_;
};

// Before a session changes the store image at `path` (which exists): it can be written
// back, and no other session has it. Gives the lock to hold meanwhile; a path that is
// no store image (not a regular file, or too large) gets none, as the read refuses it
// by name.
Expected<std::unique_ptr<platform::HostLock>> lock_store_for_change(const std::string& path);

// A store change that failed, in words: STORE_REFUSED and STORE_NO_ROOM.
std::string store_change_fault(int16_t result);

}  // namespace app
