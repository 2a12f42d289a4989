// Running a piece of a test as a user whom file permissions bind. The superuser may read and
// write any file whatever its mode, so a file without read permission is unreadable only to
// others: run as the superuser, the piece runs in a child process that has become the user
// "nobody" (65534); otherwise it runs in a child process as the same user.
#pragma once

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

// Runs `body` in a child process without the superuser's rights and returns its result (0 to
// 255), or -1 when the child could not be made, could not give up its rights or did not end on
// its own.
inline int RunUnprivileged(const std::function<int()>& body) {
  const pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)) {
      ::_exit(255);
    }
    ::_exit(body());
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) == 255) return -1;
  return WEXITSTATUS(status);
}
