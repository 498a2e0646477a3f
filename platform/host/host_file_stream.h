#pragma once
// A file written piece by piece while a run goes on (a GIF as its frames are made), then
// put in place whole: the path rules of host_write_file (host_file.h) hold alike. A new
// path or a regular file is written into a temporary file beside it from the start and
// renamed into place at the end, taking the old file's permission bits as they are then;
// a symbolic link is followed to its final target. Standard output ("-"), a FIFO and a
// device are not opened early, as their readers would see a file that is not whole yet
// or wait: their bytes are kept and written at the end as host_write_file writes them.
// A folder or a socket is refused at once. A stream dropped before it is finished
// leaves nothing behind.
//
// One thread at a time appends; the stream itself takes no lock.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/host/host_file.h"
#include "platform/host/host_replace.h"

namespace platform {

class HostFileStream {
  public:
    explicit HostFileStream(std::string path, HostWriteKind kind = HostWriteKind::Remakeable);
    ~HostFileStream();
    HostFileStream(const HostFileStream&) = delete;
    HostFileStream& operator=(const HostFileStream&) = delete;

    // After a fault the bytes are let go: finish reports the first fault.
    void append(std::span<const uint8_t> bytes);
    // Puts the file in place; empty when the path holds every byte appended, else the
    // OS's reason in words, without the file's name.
    std::string finish();
    // The first fault so far, or empty.
    const std::string& fault() const { return fault_; }

  private:
    void write_out();

    const std::string path_;
    const HostWriteKind kind_;
    std::string target_;       // where the chain of links ends
    bool kept_whole_ = false;  // the bytes wait here for host_write_file
    bool finished_ = false;
    host_replace::Temporary temporary_;
    // Bytes not yet written: a system call for each few frames of a GIF, not for each.
    std::vector<uint8_t> buffer_;
    std::string fault_;
};

}  // namespace platform
