/*
 * Reads a whole regular file into a string: it seeks to the end to get the length and checks that
 * length against the limit before anything is allocated.
 */
#include "compat/crt/small_file.h"

#include <cstdio>

#include "compat/crt/regular_file.h"

namespace compat {

bool ReadSmallFile(const std::string& path, std::uint64_t limit, std::string* bytes) {
  std::FILE* f = OpenRegularFile(path.c_str(), "rb");
  if (!f) return false;
  long size = -1;
  if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
  // A failed seek or ftell leaves size at -1, and a file longer than the limit also stops here, so
  // resize never runs for either.
  bool ok = size >= 0 && static_cast<std::uint64_t>(size) <= limit && std::fseek(f, 0, SEEK_SET) == 0;
  if (ok) {
    bytes->resize(static_cast<std::size_t>(size));
    ok = std::fread(bytes->data(), 1, bytes->size(), f) == bytes->size();
  }
  std::fclose(f);
  return ok;
}

}  // namespace compat
