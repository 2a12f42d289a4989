// Resolution of Windows-style relative paths against the Linux file system.
#include "compat/crt/paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>

#include "compat/crt/full_path.h"
#include "compat/win32/file_trace.h"

namespace compat {
namespace {

// A descriptor, closed when replaced or when it goes.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() { Reset(-1); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  void Reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

// The entry of the folder open as `folder` whose name equals `name` ignoring case; empty when
// there is none or the folder cannot be read.
std::string MatchCase(int folder, const char* name) {
  const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return {};
  DIR* dir = ::fdopendir(listing);
  if (!dir) {
    ::close(listing);
    return {};
  }
  std::string found;
  while (dirent* entry = ::readdir(dir)) {
    if (::strcasecmp(entry->d_name, name) == 0) {
      found = entry->d_name;
      break;
    }
  }
  ::closedir(dir);
  return found;
}

}  // namespace

// The walk holds a descriptor of the folder reached so far and looks each component up in it
// alone, so that the work is linear in the name's length however many components it has; once
// a component is missing nothing below it can exist, and the rest is kept as given.
std::string ResolvePath(const std::string& windowsPath) {
  if (windowsPath.size() >= PATH_MAX) return {};
  std::string path = windowsPath;
  for (char& c : path)
    if (c == '\\') c = '/';
  const bool absolute = !path.empty() && path[0] == '/';

  std::string result = absolute ? "/" : "";
  Descriptor at(::open(absolute ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  std::string part;
  for (std::size_t start = absolute ? 1 : 0; start <= path.size();) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    part.assign(path, start, end - start);
    start = end + 1;
    if (part.empty() || part == ".") continue;
    if (at.get() >= 0) {
      int next = ::openat(at.get(), part.c_str(), O_PATH | O_CLOEXEC);
      if (next < 0 && part != "..") {
        std::string match = MatchCase(at.get(), part.c_str());
        if (!match.empty()) {
          part = std::move(match);
          next = ::openat(at.get(), part.c_str(), O_PATH | O_CLOEXEC);
        }
      }
      at.Reset(next);
    }
    if (!result.empty() && result.back() != '/') result += '/';
    result += part;
  }
  if (result.empty()) return std::string(1, '.');
  return result;
}

std::string ResolveReadPath(const std::string& windowsPath) {
  TraceFileOpen(windowsPath.c_str());
  return ResolvePath(windowsPath);
}

}  // namespace compat

char* _fullpath(char* absPath, const char* relPath, std::size_t maxLength) {
  const std::string resolved = compat::ResolvePath(relPath ? relPath : "");
  char canonical[PATH_MAX];
  if (resolved.empty() || !::realpath(resolved.c_str(), canonical)) return nullptr;
  const std::size_t size = std::strlen(canonical) + 1;
  if (!absPath) {
    absPath = static_cast<char*>(std::malloc(size));
    if (!absPath) return nullptr;
  } else if (size > maxLength) {
    return nullptr;
  }
  std::memcpy(absPath, canonical, size);
  return absPath;
}
