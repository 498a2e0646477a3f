#pragma once
// Path helpers the host file reader and writer share.

#include <sys/stat.h>

#include <string>

namespace platform {

// "a folder", "a FIFO (named pipe)", "a device", "a socket"; "a regular file" for one.
std::string file_kind_words(mode_t mode);
// The folder a path's last name lies in: "." for a bare name.
std::string folder_of(const std::string& path);

}  // namespace platform
