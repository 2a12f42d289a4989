// This program's path, the process snapshot over /proc and starting programs (see process.h).
#include "compat/win32/process.h"

#include <dirent.h>
#include <signal.h>
#include <spawn.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "compat/crt/paths.h"
#include "compat/win32/handle_table.h"

// Every started program inherits this process's environment unchanged: CreateProcessA passes it to
// posix_spawn and ignores its own environment argument.
extern char** environ;

namespace compat {
namespace {

// Reads the target of the exe link in a /proc folder. One byte of the buffer is kept for the
// terminating 0. A failed or empty read gives "", which callers treat as no path.
std::string ExecutablePath(const std::string& procFolder) {
  char buffer[4096];
  ssize_t n = ::readlink((procFolder + "/exe").c_str(), buffer, sizeof buffer - 1);
  if (n <= 0) return "";
  buffer[n] = '\0';
  std::string path(buffer);
  const std::string deleted = " (deleted)";
  // The kernel appends " (deleted)" to the link when the executable was removed or replaced while
  // running. Stripping it keeps the file name usable. The strict > keeps a path that is only the
  // suffix.
  if (path.size() > deleted.size() && path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0)
    path.resize(path.size() - deleted.size());
  return path;
}

std::string FileNamePart(const std::string& path) {
  // Both separators count, so "dir\\Config.exe" and "dir/Config.exe" both give "Config.exe". A
  // path ending in a separator gives "".
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The executable's file name of a process: from its executable link, or (for processes of
// other users, whose link cannot be read) from its command name.
std::string ProcessExeName(const std::string& procFolder) {
  std::string name = FileNamePart(ExecutablePath(procFolder));
  if (!name.empty()) return name;
  // The comm file holds a single line ending in a newline, which the loop below strips.
  FILE* comm = std::fopen((procFolder + "/comm").c_str(), "r");
  if (!comm) return "";
  char buffer[256] = {};
  if (std::fgets(buffer, sizeof buffer, comm)) name = buffer;
  std::fclose(comm);
  while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
  return name;
}

// The process list is read once, when the snapshot is made. Process32First resets next to 0, and
// each fill hands out the next entry in /proc directory order. Waiting on a snapshot handle fails.
class Snapshot : public KernelObject {
 public:
  struct Entry {
    DWORD pid;
    DWORD parent;
    std::string exe;
  };
  DWORD Wait(DWORD) override { return WAIT_FAILED; }
  std::vector<Entry> entries;
  std::size_t next = 0;
};

// The parent pid is the second field after the command name. For example, "123 (my prog) S 45 ..."
// gives 45. Any open, read or parse failure gives 0.
DWORD ParentOf(const std::string& procFolder) {
  FILE* stat = std::fopen((procFolder + "/stat").c_str(), "r");
  if (!stat) return 0;
  char buffer[1024] = {};
  const bool read = std::fgets(buffer, sizeof buffer, stat) != nullptr;
  std::fclose(stat);
  if (!read) return 0;
  const char* close = std::strrchr(buffer, ')');  // the command name may hold blanks
  unsigned long parent = 0;
  char state = 0;
  if (close && std::sscanf(close + 1, " %c %lu", &state, &parent) == 2) return static_cast<DWORD>(parent);
  return 0;
}

// Wraps a child started by CreateProcessA. The mutex serialises Wait and ExitCode, so only one of
// them reaps the child. Once it is reaped, ended_ and exitCode_ answer every later call, because
// the pid cannot be waited for again.
class Process : public KernelObject {
 public:
  explicit Process(pid_t pid) : pid_(pid) {}
  DWORD Wait(DWORD milliseconds) override {
    std::lock_guard<std::mutex> guard(lock_);
    if (ended_) return WAIT_OBJECT_0;
    if (milliseconds == INFINITE) {
      int status = 0;
      while (::waitpid(pid_, &status, 0) < 0) {
        if (errno != EINTR) return WAIT_FAILED;
      }
      Ended(status);
      return WAIT_OBJECT_0;
    }
    // The timed wait polls without blocking and sleeps about a millisecond between polls. The
    // counter counts polls, not real time: 50 ms gives 51 polls and 50 sleeps, and 0 gives a
    // single poll.
    for (DWORD waited = 0;; ++waited) {
      int status = 0;
      pid_t r = ::waitpid(pid_, &status, WNOHANG);
      if (r == pid_) {
        Ended(status);
        return WAIT_OBJECT_0;
      }
      // A result of 0 (still running), or an EINTR, falls through to the timeout check.
      if (r < 0 && errno != EINTR) return WAIT_FAILED;
      if (waited >= milliseconds) return WAIT_TIMEOUT;
      ::usleep(1000);
    }
  }
  // Reaps the child without blocking if it has ended. Because this always returns true,
  // GetExitCodeProcess fails only on a bad handle or a null pointer.
  bool ExitCode(DWORD* code) {
    std::lock_guard<std::mutex> guard(lock_);
    if (!ended_) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) Ended(status);
    }
    *code = ended_ ? exitCode_ : 259;  // 259: still running
    return true;
  }

 private:
  void Ended(int status) {
    ended_ = true;
    // A child ended by a signal has no exit status, so it reports 1.
    exitCode_ = WIFEXITED(status) ? static_cast<DWORD>(WEXITSTATUS(status)) : 1;
  }
  std::mutex lock_;
  pid_t pid_;
  bool ended_ = false;
  DWORD exitCode_ = 0;
};

// A handle that stands for the started program's main thread; nothing waits on it.
class ProcessThread : public KernelObject {
 public:
  DWORD Wait(DWORD) override { return WAIT_OBJECT_0; }
};

// Splits on unquoted blanks and tabs. A '"' toggles quoting and is dropped, and `any` keeps an
// empty quoted word: `a "" "b c"` gives "a", "" and "b c". Backslashes are kept as they are.
std::vector<std::string> SplitCommandLine(const char* line) {
  std::vector<std::string> words;
  std::string word;
  bool quoted = false, any = false;
  for (const char* p = line; *p; ++p) {
    if (*p == '"') {
      quoted = !quoted;
      any = true;
    } else if ((*p == ' ' || *p == '\t') && !quoted) {
      if (any) words.push_back(word);
      word.clear();
      any = false;
    } else {
      word += *p;
      any = true;
    }
  }
  if (any) words.push_back(word);
  return words;
}

// The program a command names: "Config.exe" is the configuration program beside this one.
std::string ProgramFor(const std::string& command) {
  // The match is case-insensitive and uses the file-name part only, so "C:\\game\\config.EXE" also
  // matches. If this program's path has no '/', the folder is ".".
  if (::strcasecmp(FileNamePart(command).c_str(), "Config.exe") == 0) {
    std::string self = ExecutablePath("/proc/self");
    const std::size_t slash = self.rfind('/');
    return (slash == std::string::npos ? std::string(".") : self.substr(0, slash)) + "/brisvane-config";
  }
  return ResolvePath(command);
}

}  // namespace
}  // namespace compat

// The module argument is ignored. A long path is cut and still terminated, and the count excludes
// the 0. For example, a 20-byte path with size 10 copies 9 bytes and returns 9.
DWORD GetModuleFileNameA(HMODULE, LPSTR fileName, DWORD size) {
  if (!fileName || size == 0) return 0;
  const std::string path = compat::ExecutablePath("/proc/self");
  if (path.empty()) return 0;
  const std::size_t n = std::min<std::size_t>(path.size(), size - 1);
  std::memcpy(fileName, path.data(), n);
  fileName[n] = '\0';
  return static_cast<DWORD>(n);
}

LPSTR PathFindFileNameA(LPCSTR path) {
  if (!path) return nullptr;
  const char* name = path;
  for (const char* p = path; *p; ++p)
    if ((*p == '\\' || *p == '/') && p[1]) name = p + 1;
  return const_cast<LPSTR>(name);
}

// Only the process flag is honoured, and the process id argument is ignored.
HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD) {
  if (!(flags & TH32CS_SNAPPROCESS)) return INVALID_HANDLE_VALUE;
  DIR* proc = ::opendir("/proc");
  if (!proc) return INVALID_HANDLE_VALUE;
  auto snapshot = std::make_shared<compat::Snapshot>();
  while (dirent* entry = ::readdir(proc)) {
    char* end = nullptr;
    const unsigned long pid = std::strtoul(entry->d_name, &end, 10);
    // Keeps only names that are wholly a decimal number above 0. "self" stops strtoul at once, and
    // "." parses as 0, so both are skipped.
    if (!end || *end || pid == 0) continue;
    const std::string folder = std::string("/proc/") + entry->d_name;
    snapshot->entries.push_back({static_cast<DWORD>(pid), compat::ParentOf(folder), compat::ProcessExeName(folder)});
  }
  ::closedir(proc);
  return compat::AddHandle(snapshot);
}

// Shared by Process32First and Process32Next. The caller's dwSize survives the zeroing, and
// szExeFile is cut to MAX_PATH-1 characters.
static BOOL FillEntry(HANDLE snapshot, LPPROCESSENTRY32 entry, bool first) {
  auto found = compat::FindHandleAs<compat::Snapshot>(snapshot);
  if (!found || !entry) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (first) found->next = 0;
  if (found->next >= found->entries.size()) {
    SetLastError(18);  // no more files
    return FALSE;
  }
  const auto& e = found->entries[found->next++];
  const DWORD size = entry->dwSize;
  std::memset(entry, 0, sizeof *entry);
  entry->dwSize = size;
  entry->cntUsage = 1;
  entry->th32ProcessID = e.pid;
  entry->th32ParentProcessID = e.parent;
  entry->cntThreads = 1;
  lstrcpynA(entry->szExeFile, e.exe.c_str(), MAX_PATH);
  return TRUE;
}

BOOL Process32First(HANDLE snapshot, LPPROCESSENTRY32 entry) { return FillEntry(snapshot, entry, true); }
BOOL Process32Next(HANDLE snapshot, LPPROCESSENTRY32 entry) { return FillEntry(snapshot, entry, false); }

BOOL CreateProcessA(LPCSTR applicationName, LPSTR commandLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES, BOOL,
                    DWORD, LPVOID, LPCSTR currentDirectory, LPSTARTUPINFOA, LPPROCESS_INFORMATION information) {
  // A non-empty applicationName replaces the first word of the command line, or becomes the only
  // word. Security attributes, inheritance, creation flags, environment and startup info are
  // ignored.
  std::vector<std::string> words = compat::SplitCommandLine(commandLine ? commandLine : "");
  if (applicationName && *applicationName) {
    if (words.empty()) words.push_back(applicationName);
    else words[0] = applicationName;
  }
  if (words.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::string program = compat::ProgramFor(words[0]);
  struct stat st;
  // The target must be a regular file with execute permission. A folder, or a file that cannot be
  // executed, also reports ERROR_FILE_NOT_FOUND.
  if (::stat(program.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || ::access(program.c_str(), X_OK) != 0) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  std::vector<char*> argv;
  // argv[0] is the resolved program path, not the word as written. The pointers refer into program
  // and words, which live until posix_spawn returns.
  argv.push_back(const_cast<char*>(program.c_str()));
  for (std::size_t i = 1; i < words.size(); ++i) argv.push_back(words[i].data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (currentDirectory && *currentDirectory) {
    const std::string folder = compat::ResolvePath(currentDirectory);
    // The directory change happens in the child only, so this process's working directory is
    // untouched.
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  }
  pid_t pid = 0;
  const int result = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // Every spawn error code maps to ERROR_FILE_NOT_FOUND.
  if (result != 0) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  HANDLE process = compat::AddHandle(std::make_shared<compat::Process>(pid));
  HANDLE thread = compat::AddHandle(std::make_shared<compat::ProcessThread>());
  if (information) {
    information->hProcess = process;
    information->hThread = thread;
    information->dwProcessId = static_cast<DWORD>(pid);
    // No separate thread exists to name, so the child's pid also serves as the thread id.
    information->dwThreadId = static_cast<DWORD>(pid);
  }
  return TRUE;
}

BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode) {
  auto found = compat::FindHandleAs<compat::Process>(process);
  if (!found || !exitCode) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return found->ExitCode(exitCode) ? TRUE : FALSE;
}

LPSTR lstrcpynA(LPSTR dest, LPCSTR source, int length) {
  // A null source gives an empty string. A length of 1 writes only the terminating 0.
  if (!dest || length <= 0) return dest;
  int i = 0;
  if (source)
    for (; i < length - 1 && source[i]; ++i) dest[i] = source[i];
  dest[i] = '\0';
  return dest;
}

int lstrcmpA(LPCSTR a, LPCSTR b) {
  const int r = std::strcmp(a ? a : "", b ? b : "");
  // The sign of the comparison is folded to -1, 0 or 1, and a null argument compares as "".
  return r < 0 ? -1 : r > 0 ? 1 : 0;
}

int lstrcmpiA(LPCSTR a, LPCSTR b) {
  const int r = ::strcasecmp(a ? a : "", b ? b : "");
  return r < 0 ? -1 : r > 0 ? 1 : 0;
}

int lstrlenA(LPCSTR text) { return text ? static_cast<int>(std::strlen(text)) : 0; }
