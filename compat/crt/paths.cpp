// Resolution of Windows-style relative paths against the Linux file system.
#include "compat/crt/paths.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <vector>

#include "compat/win32/file_trace.h"

namespace compat {
namespace {

bool Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

// The entry of `folder` whose name equals `name` ignoring case, or `name` itself.
std::string MatchEntry(const std::string& folder, const std::string& name) {
  const std::string probe = folder.empty() ? name : folder + "/" + name;
  if (Exists(probe)) return name;
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return name;
  std::string found = name;
  while (dirent* entry = ::readdir(dir)) {
    if (::strcasecmp(entry->d_name, name.c_str()) == 0) {
      found = entry->d_name;
      break;
    }
  }
  ::closedir(dir);
  return found;
}

}  // namespace

std::string ResolvePath(const std::string& windowsPath) {
  std::string path = windowsPath;
  for (char& c : path)
    if (c == '\\') c = '/';
  const bool absolute = !path.empty() && path[0] == '/';

  std::vector<std::string> parts;
  std::size_t start = absolute ? 1 : 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    std::string part = path.substr(start, end - start);
    if (!part.empty() && part != ".") parts.push_back(part);
    start = end + 1;
  }

  std::string result = absolute ? "/" : "";
  std::string folder = absolute ? "/" : "";
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::string name = parts[i] == ".." ? parts[i] : MatchEntry(folder, parts[i]);
    if (!result.empty() && result.back() != '/') result += '/';
    result += name;
    folder = result;
  }
  if (result.empty()) return std::string(1, '.');
  return result;
}

std::string ResolveReadPath(const std::string& windowsPath) {
  TraceFileOpen(windowsPath.c_str());
  return ResolvePath(windowsPath);
}

}  // namespace compat
