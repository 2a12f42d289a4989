#include "compat/crt/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace compat {
namespace {

// A file size limit (ulimit -f) kills a process that writes past it with SIGXFSZ, which would
// leave a half-written temporary file and a game ended without a word. Ignored, the write fails
// with EFBIG and goes the way of any failed write. Every program that writes a player's file links
// this, so the signal is ignored from its start on.
[[maybe_unused]] const bool g_fileSizeSignalIgnored = std::signal(SIGXFSZ, SIG_IGN) != SIG_ERR;

std::atomic<unsigned> g_tempCount{0};

int RenameNoReplace(const char* from, const char* to) {
  return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
}

const FreeNameCalls kSystemCalls{RenameNoReplace, ::unlink};
std::atomic<const FreeNameCalls*> g_freeNameCalls{&kSystemCalls};

// The permission bits of the regular file at `path` that a new file is to replace; -1 when there
// is none. A link at the name is not followed: the link is what is replaced, and its target's
// mode says nothing about the file written in its place.
int ModeToKeep(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return static_cast<int>(st.st_mode & 0777);
}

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
// without the no-replace rename gets a hard link, which fails on a taken name as well, and the
// temporary name is then removed. Once the link is made the name holds the whole file and the
// write has succeeded, whatever follows: reporting a failure then would be untrue, and would
// have the caller take the picture again under another name. So a temporary name that cannot be
// removed (a failing disk) leaves the write successful, and is reported on standard error, as a
// second name of the same file that may be deleted, rather than left there without a word.
bool MoveToFreeName(const std::string& temp, const std::string& path) {
  const FreeNameCalls& calls = *g_freeNameCalls.load();
  if (calls.renameNoReplace(temp.c_str(), path.c_str()) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  if (::link(temp.c_str(), path.c_str()) != 0) return false;
  if (calls.unlink(temp.c_str()) != 0) {
    std::fprintf(stderr, "%s is written, but its temporary file %s, a second name of it, could not be removed: %s\n",
                 path.c_str(), temp.c_str(), std::strerror(errno));
  }
  return true;
}

}  // namespace

bool WriteWholeFile(const std::string& path, const void* bytes, std::size_t size, ExistingName existing) {
  // The mode is given before the first byte is written, so no byte is ever open to more than the
  // replaced file allowed, and by fchmod, which the umask does not narrow.
  const int mode = existing == ExistingName::kReplace ? ModeToKeep(path) : -1;
  std::string temp;
  const int fd = CreateTemporary(path, &temp);
  if (fd < 0) return false;
  bool ok = (mode < 0 || ::fchmod(fd, static_cast<mode_t>(mode)) == 0) &&
            WriteAll(fd, static_cast<const unsigned char*>(bytes), size) && ::fsync(fd) == 0;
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

void SetFreeNameCallsForTesting(const FreeNameCalls* calls) { g_freeNameCalls = calls ? calls : &kSystemCalls; }

}  // namespace compat
