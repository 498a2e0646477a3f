#pragma once
// One session per store image: an advisory lock on a lock file beside the image, named
// after the image's final target with ".lock" added. The lock file is never replaced,
// so the lock outlives every atomic replace of the image beside it, and the kernel lets
// it go when the holder ends in any way, kill -9 included. The holder writes its
// process id into the file so that a refused session can name it.

#include <memory>
#include <string>

namespace platform {

class HostLock {
  public:
    // Holds the lock for `path`, or gives nothing and says why in `fault`: "in use by
    // another nimbaro (pid N)", or the OS's reason the lock file cannot be made.
    static std::unique_ptr<HostLock> take(const std::string& path, std::string& fault);
    ~HostLock();
    HostLock(const HostLock&) = delete;
    HostLock& operator=(const HostLock&) = delete;

    const std::string& lock_file() const { return lock_file_; }

  private:
    HostLock(int fd, std::string lock_file) : fd_(fd), lock_file_(std::move(lock_file)) {}
    int fd_;
    std::string lock_file_;
};

// The lock file that stands for the store image at `path`.
std::string host_lock_file(const std::string& path);

}  // namespace platform
