#include "platform/host/host_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/host/host_file.h"

namespace platform {

namespace {

// The holder writes its pid just after it took the lock; a session refused in between
// waits this long for it before it gives up naming the holder.
constexpr int PID_READ_TRIES = 20;
constexpr auto PID_READ_PAUSE = std::chrono::milliseconds(5);

long holder_pid(int fd) {
    for (int attempt = 0; attempt < PID_READ_TRIES; ++attempt) {
        char text[32] = {};
        const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
        if (n > 0 && text[n - 1] == '\n') return std::strtol(text, nullptr, 10);
        std::this_thread::sleep_for(PID_READ_PAUSE);
    }
    return 0;
}

}  // namespace

std::string host_lock_file(const std::string& path) {
    return host_final_path(path) + ".lock";
}

std::unique_ptr<HostLock> HostLock::take(const std::string& path, std::string& fault) {
    const std::string lock_file = host_lock_file(path);
    const int fd = ::open(lock_file.c_str(), O_RDWR | O_CREAT | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) {
        fault = "cannot make the lock file " + lock_file + ": " + std::strerror(errno);
        return nullptr;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        if (error == EWOULDBLOCK) {
            const long pid = holder_pid(fd);
            fault = pid > 0 ? "in use by another nimbaro (pid " + std::to_string(pid) + ")"
                            : "in use by another nimbaro";
        } else {
            fault = "cannot lock " + lock_file + ": " + std::strerror(error);
        }
        ::close(fd);
        return nullptr;
    }
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.data(), pid.size(), 0) != ssize_t(pid.size())) {
        // The lock holds without the pid; a refused session then names no holder.
    }
    return std::unique_ptr<HostLock>(new HostLock(fd, lock_file));
}

HostLock::~HostLock() {
    ::close(fd_);
}

}  // namespace platform
