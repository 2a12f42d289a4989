// The per-user meeting folder of the game's instances.
#include "compat/win32/runtime_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace compat {

std::string RuntimeFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::string folder = runtime && *runtime ? std::string(runtime) : "/tmp";
  folder += "/brisvane-" + std::to_string(::getuid());
  ::mkdir(folder.c_str(), 0700);
  return folder;
}

std::string FileNameFor(const std::string& name) {
  std::string file;
  for (char c : name) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '_' || c == '.';
    if (plain) {
      file += c;
    } else {
      static const char hex[] = "0123456789abcdef";
      file += '%';
      file += hex[static_cast<unsigned char>(c) >> 4];
      file += hex[c & 15];
    }
  }
  return file;
}

}  // namespace compat
