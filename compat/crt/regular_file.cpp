#include "compat/crt/regular_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace compat {
namespace {

// The open(2) flags for an fopen mode; false for a mode fopen does not know either.
bool FlagsForMode(const char* mode, int* flags) {
  const bool plus = std::strchr(mode + 1, '+') != nullptr;
  const bool exclusive = std::strchr(mode + 1, 'x') != nullptr;
  switch (mode[0]) {
    case 'r':
      *flags = plus ? O_RDWR : O_RDONLY;
      return true;
    case 'w':
      *flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC | (exclusive ? O_EXCL : 0);
      return true;
    case 'a':
      *flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND | (exclusive ? O_EXCL : 0);
      return true;
    default:
      return false;
  }
}

}  // namespace

std::FILE* OpenRegularFile(const char* path, const char* mode) {
  int flags = 0;
  if (!path || !mode || !FlagsForMode(mode, &flags)) {
    errno = EINVAL;
    return nullptr;
  }
  const int fd = ::open(path, flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const int error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    ::close(fd);
    errno = error;
    return nullptr;
  }
  // Reads and writes of a regular file never wait anyway; the flag goes so that the FILE
  // behaves exactly as one from fopen.
  const int status = ::fcntl(fd, F_GETFL);
  if (status == -1 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) == -1) {
    const int error = errno;
    ::close(fd);
    errno = error;
    return nullptr;
  }
  std::FILE* file = ::fdopen(fd, mode);
  if (!file) {
    const int error = errno;
    ::close(fd);
    errno = error;
  }
  return file;
}

}  // namespace compat
