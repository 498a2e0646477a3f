/*
 * Collects appended bytes and brings them to a path in one of two ways, chosen when the stream is
 * constructed. For a new path or a regular file they pass through a buffer into a temporary file,
 * which finish puts in place; for standard output, a FIFO or a device they stay in memory until
 * finish hands them to host_write_file. The first fault sticks: later appends do nothing and
 * finish returns it.
 */
#include "platform/host/host_file_stream.h"

#include <cerrno>

namespace platform {

namespace {

constexpr size_t WRITE_BYTES = 256 << 10;

}  // namespace

HostFileStream::HostFileStream(std::string path, HostWriteKind kind)
    : path_(std::move(path)), kind_(kind) {
    if (path_ == "-") {
        kept_whole_ = true;
        return;
    }
    target_ = host_final_path(path_);
    struct stat st {};
    if (::lstat(target_.c_str(), &st) != 0) {
        if (errno != ENOENT) {
            fault_ = host_replace::os_words(errno);
            return;
        }
    } else if (!S_ISREG(st.st_mode)) {
        fault_ = host_replace::refused_kind(st.st_mode);
        kept_whole_ = fault_.empty();
        return;
    }
    fault_ = host_replace::make_temporary(target_, temporary_);
}

// Does nothing once finish has run, as the temporary is closed by then on every path.
HostFileStream::~HostFileStream() {
    host_replace::drop_temporary(temporary_);
}

void HostFileStream::write_out() {
    if (fault_.empty()) fault_ = host_replace::write_all(temporary_.fd, buffer_);
    buffer_.clear();
}

void HostFileStream::append(std::span<const uint8_t> bytes) {
    if (!fault_.empty() || finished_) return;
    if (kept_whole_) {
        buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
        return;
    }
    // With 200 KiB buffered, a 100 KiB append first writes out the 200 and then buffers the 100. A
    // piece of 256 KiB or more skips the buffer, after the older bytes have gone out, so the order
    // holds.
    if (buffer_.size() + bytes.size() > WRITE_BYTES) {
        write_out();
        if (bytes.size() >= WRITE_BYTES) {
            if (fault_.empty()) fault_ = host_replace::write_all(temporary_.fd, bytes);
            return;
        }
    }
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
}

std::string HostFileStream::finish() {
    // A second call only repeats the first result.
    if (finished_) return fault_;
    finished_ = true;
    if (fault_.empty() && kept_whole_) fault_ = host_write_file(path_, buffer_, kind_);
    if (!fault_.empty() || kept_whole_) {
        host_replace::drop_temporary(temporary_);
        std::vector<uint8_t>().swap(buffer_);
        return fault_;
    }
    write_out();
    std::vector<uint8_t>().swap(buffer_);
    // The old file's bits are those it has now; what took its name meanwhile is no
    // longer the file this stream was opened to replace.
    struct stat st {};
    const bool old = ::lstat(target_.c_str(), &st) == 0;
    if (fault_.empty() && !old && errno != ENOENT) fault_ = host_replace::os_words(errno);
    if (fault_.empty() && old && !S_ISREG(st.st_mode))
        fault_ = "changed into something other than a file while it was written";
    if (!fault_.empty()) {
        host_replace::drop_temporary(temporary_);
        return fault_;
    }
    // A target that has gone since the start counts as new: null gives it a new file's bits.
    fault_ = host_replace::put_in_place(temporary_, target_, old ? &st : nullptr, kind_);
    return fault_;
}

}  // namespace platform
