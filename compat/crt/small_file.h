// Whole files of outside data read into memory, never more than a limit that fits what they hold.
#pragma once

#include <cstdint>
#include <string>

namespace compat {

// The bytes of the file at `path` (a Linux path), when it can be opened and read and is at most
// `limit` bytes long; false otherwise, before anything is allocated for a longer file. Only a
// regular file is read: a FIFO, device or folder in its place gives false at once.
bool ReadSmallFile(const std::string& path, std::uint64_t limit, std::string* bytes);

}  // namespace compat
