// The per-user meeting folder of the game's instances.
#include "compat/win32/runtime_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace compat {
namespace {

// Takes the first non-empty of XDG_RUNTIME_DIR, TMPDIR and /tmp, then appends the real user id.
// For example, uid 1000 with XDG_RUNTIME_DIR=/run/user/1000 gives /run/user/1000/brisvane-1000.
std::string FolderPath() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const char* temp = std::getenv("TMPDIR");
  std::string base = runtime && *runtime ? runtime : temp && *temp ? temp : "/tmp";
  return base + "/brisvane-" + std::to_string(::getuid());
}

}  // namespace

int OpenRuntimeFolder(std::string* problem, bool* missing) {
  const std::string folder = FolderPath();
  *missing = false;
  // EEXIST is accepted because an existing folder is checked below. ENOENT means the base folder
  // itself is missing.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    *missing = errno == ENOENT;
    *problem = "cannot make the folder " + folder + ": " + std::strerror(errno);
    return -1;
  }
  // Opened without following a link, then checked through the descriptor: what is checked is
  // what the lock is made in.
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    *problem = (errno == ELOOP || errno == ENOTDIR) ? folder + " is a link or a file, not a folder of this user"
                                                      : "cannot open the folder " + folder + ": " + std::strerror(errno);
    return -1;
  }
  struct stat st {};
  char detail[96] = "";
  if (::fstat(fd, &st) != 0) {
    std::snprintf(detail, sizeof detail, "cannot be examined: %s", std::strerror(errno));
  } else if (st.st_uid != ::geteuid()) {
    std::snprintf(detail, sizeof detail, "belongs to user %u, not to this user (%u)", static_cast<unsigned>(st.st_uid),
                  static_cast<unsigned>(::geteuid()));
  } else if ((st.st_mode & 077) != 0) {
    std::snprintf(detail, sizeof detail, "is open to other users (mode %03o, 700 wanted)",
                  static_cast<unsigned>(st.st_mode & 0777));
  } else {
    return fd;
  }
  ::close(fd);
  *problem = folder + " " + detail;
  return -1;
}

// Runs the full check and closes the descriptor, returning only the path. The reason for a refusal
// is discarded.
std::string RuntimeFolder() {
  std::string problem;
  bool missing = false;
  const int fd = OpenRuntimeFolder(&problem, &missing);
  if (fd < 0) return "";
  ::close(fd);
  return FolderPath();
}

// Each byte outside letters, digits, '-', '_' and '.' becomes '%' followed by two lowercase hex
// digits, so "a/b" gives "a%2fb". Since '%' itself is escaped, different names give different file
// names.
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
