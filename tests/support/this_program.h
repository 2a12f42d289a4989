// This test program started again as a second process that runs only the tests a filter names:
// the other side of a test between processes, or a process whose exit a test looks at.
#pragma once

#include <spawn.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

extern char** environ;

// Starts this test program with `--gtest_filter=FILTER`, in this process's environment with each
// `NAME=VALUE` of `set` in place of NAME's own value. Its standard output (and, with `errorsToo`,
// its standard error) goes to a pipe whose read end is put in *outFd, or to /dev/null when outFd
// is null. The child's pid, or -1 when it could not be started.
inline pid_t StartThisProgram(const std::string& filter, const std::vector<std::string>& set, int* outFd = nullptr,
                              bool errorsToo = false) {
  auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=') + 1); };
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    if (std::none_of(set.begin(), set.end(), [&](const std::string& s) { return nameOf(s) == nameOf(entry); }))
      env.push_back(entry);
  }
  env.insert(env.end(), set.begin(), set.end());
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  char exe[4096];
  const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return -1;
  exe[n] = '\0';
  std::string filterArgument = "--gtest_filter=" + filter;
  char* argv[] = {exe, filterArgument.data(), nullptr};

  int pipeFds[2] = {-1, -1};
  if (outFd && ::pipe(pipeFds) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (outFd) {
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    if (errorsToo) posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", 1, 0);
  }
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, exe, &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (outFd) {
    ::close(pipeFds[1]);
    if (spawned != 0) ::close(pipeFds[0]);
    *outFd = spawned == 0 ? pipeFds[0] : -1;
  }
  return spawned == 0 ? pid : -1;
}
