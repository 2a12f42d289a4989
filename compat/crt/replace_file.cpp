#include "compat/crt/replace_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>

namespace compat {
namespace {

// A file size limit (ulimit -f) kills a process that writes past it with SIGXFSZ, which would
// leave a half-written temporary file and a game ended without a word. Ignored, the write fails
// with EFBIG and goes the way of any failed write. Every program that writes a player's file links
// this, so the signal is ignored from its start on.
[[maybe_unused]] const bool g_fileSizeSignalIgnored = std::signal(SIGXFSZ, SIG_IGN) != SIG_ERR;

std::atomic<unsigned> g_tempCount{0};

// Creates a new temporary file beside `path`, "NAME.PID-N.new", exclusively: a name that is taken
// (a file, a link, a FIFO) is never opened but passed for the next one.
int CreateTemporary(const std::string& path, std::string* temp) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    *temp = path + "." + std::to_string(::getpid()) + "-" + std::to_string(g_tempCount++) + ".new";
    const int fd = ::open(temp->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

bool WriteAll(int fd, const unsigned char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, bytes, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

// Gives the complete temporary file the name `path`, unless the name is taken. A file system
// without the no-replace rename gets a hard link, which fails on a taken name as well.
bool MoveToFreeName(const std::string& temp, const std::string& path) {
  if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  if (::link(temp.c_str(), path.c_str()) != 0) return false;
  ::unlink(temp.c_str());
  return true;
}

}  // namespace

bool WriteWholeFile(const std::string& path, const void* bytes, std::size_t size, ExistingName existing) {
  std::string temp;
  const int fd = CreateTemporary(path, &temp);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, static_cast<const unsigned char*>(bytes), size) && ::fsync(fd) == 0;
  int error = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (ok) {
    ok = existing == ExistingName::kReplace ? std::rename(temp.c_str(), path.c_str()) == 0 : MoveToFreeName(temp, path);
    error = errno;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    errno = error;
  }
  return ok;
}

}  // namespace compat
