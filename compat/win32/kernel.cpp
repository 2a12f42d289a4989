// Handles, the last-error word, mutexes (unnamed and named) and critical sections.
#include "compat/win32/kernel.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

#include "compat/crt/paths.h"
#include "compat/win32/debug_output.h"
#include "compat/win32/handle_table.h"
#include "compat/win32/runtime_folder.h"

namespace compat {
namespace {

struct HandleTable {
  std::mutex lock;
  std::unordered_map<HANDLE, std::shared_ptr<KernelObject>> objects;
  std::uintptr_t next = 0x100;
};

HandleTable& Table() {
  static HandleTable* table = new HandleTable;  // outlives static destructors that close handles
  return *table;
}

thread_local DWORD t_lastError = 0;

// A recursive mutex owned by the thread that locked it, as the platform's mutexes are.
class Mutex : public KernelObject {
 public:
  DWORD Wait(DWORD milliseconds) override {
    const std::thread::id self = std::this_thread::get_id();
    std::unique_lock<std::mutex> guard(lock_);
    if (owner_ == self) {
      ++depth_;
      return WAIT_OBJECT_0;
    }
    auto free = [&] { return depth_ == 0; };
    if (milliseconds == INFINITE) {
      released_.wait(guard, free);
    } else if (!released_.wait_for(guard, std::chrono::milliseconds(milliseconds), free)) {
      return WAIT_TIMEOUT;
    }
    owner_ = self;
    depth_ = 1;
    return WAIT_OBJECT_0;
  }

  bool Release() {
    std::lock_guard<std::mutex> guard(lock_);
    if (depth_ == 0 || owner_ != std::this_thread::get_id()) return false;
    if (--depth_ == 0) {
      owner_ = std::thread::id();
      released_.notify_one();
    }
    return true;
  }

 private:
  std::mutex lock_;
  std::condition_variable released_;
  std::thread::id owner_;
  int depth_ = 0;
};

// A named mutex: the name is a lock file that every process of the user sees. The handle that
// took the lock holds it until it is closed; the system drops it when the process ends.
class NamedMutex : public KernelObject {
 public:
  explicit NamedMutex(int fd) : fd_(fd) {}
  ~NamedMutex() override {
    if (fd_ >= 0) ::close(fd_);
  }
  DWORD Wait(DWORD) override { return fd_ >= 0 ? WAIT_OBJECT_0 : WAIT_TIMEOUT; }
  bool Release() { return fd_ >= 0; }

 private:
  int fd_;
};

// Opens (making it when missing) the lock file of a mutex name in the checked runtime folder.
// -1 when that cannot be done: the reason goes to the debug output, where a person running the
// game from a terminal sees it, and into the last-error word.
int OpenLockFile(const std::string& name) {
  std::string problem;
  bool missing = false;
  const int folder = OpenRuntimeFolder(&problem, &missing);
  int fd = -1;
  if (folder >= 0) {
    const std::string file = FileNameFor(name) + ".lock";
    fd = ::openat(folder, file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) problem = "cannot open the lock " + file + ": " + std::strerror(errno);
    ::close(folder);
  }
  if (fd < 0) {
    OutputDebugStringA(("brisvane: single-instance lock: " + problem + "\n").c_str());
    SetLastError(missing ? ERROR_PATH_NOT_FOUND : ERROR_ACCESS_DENIED);
  }
  return fd;
}

}  // namespace

HANDLE AddHandle(std::shared_ptr<KernelObject> object) {
  HandleTable& t = Table();
  std::lock_guard<std::mutex> guard(t.lock);
  HANDLE handle = reinterpret_cast<HANDLE>(t.next);
  t.next += 4;
  t.objects[handle] = std::move(object);
  return handle;
}

std::shared_ptr<KernelObject> FindHandle(HANDLE handle) {
  HandleTable& t = Table();
  std::lock_guard<std::mutex> guard(t.lock);
  auto it = t.objects.find(handle);
  return it == t.objects.end() ? nullptr : it->second;
}

bool RemoveHandle(HANDLE handle) {
  std::shared_ptr<KernelObject> object;
  {
    HandleTable& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.objects.find(handle);
    if (it == t.objects.end()) return false;
    object = std::move(it->second);
    t.objects.erase(it);
  }
  return true;  // the object goes when its last user lets go of it, outside the table's lock
}

}  // namespace compat

DWORD GetFileAttributesA(LPCSTR name) {
  struct stat st {};
  if (!name || ::lstat(compat::ResolvePath(name).c_str(), &st) != 0) {
    const int error = name ? errno : ENOENT;
    SetLastError(error == ENOENT ? ERROR_FILE_NOT_FOUND
                 : error == EACCES ? ERROR_ACCESS_DENIED
                                   : ERROR_PATH_NOT_FOUND);
    return INVALID_FILE_ATTRIBUTES;
  }
  if (S_ISLNK(st.st_mode)) return FILE_ATTRIBUTE_REPARSE_POINT;
  return S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
}

DWORD GetLastError() { return compat::t_lastError; }
void SetLastError(DWORD error) { compat::t_lastError = error; }

BOOL CloseHandle(HANDLE object) {
  if (!compat::RemoveHandle(object)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCSTR name) {
  if (!name || !*name) {
    auto mutex = std::make_shared<compat::Mutex>();
    if (initialOwner) mutex->Wait(INFINITE);
    SetLastError(ERROR_SUCCESS);
    return compat::AddHandle(mutex);
  }
  const int fd = compat::OpenLockFile(name);
  if (fd < 0) return nullptr;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    HANDLE handle = compat::AddHandle(std::make_shared<compat::NamedMutex>(-1));
    SetLastError(ERROR_ALREADY_EXISTS);
    return handle;
  }
  HANDLE handle = compat::AddHandle(std::make_shared<compat::NamedMutex>(fd));
  SetLastError(ERROR_SUCCESS);
  return handle;
}

BOOL ReleaseMutex(HANDLE mutex) {
  auto object = compat::FindHandle(mutex);
  if (auto plain = std::dynamic_pointer_cast<compat::Mutex>(object)) {
    if (plain->Release()) return TRUE;
    SetLastError(ERROR_NOT_OWNER);
    return FALSE;
  }
  if (auto named = std::dynamic_pointer_cast<compat::NamedMutex>(object)) {
    if (named->Release()) return TRUE;
    SetLastError(ERROR_NOT_OWNER);
    return FALSE;
  }
  SetLastError(ERROR_INVALID_HANDLE);
  return FALSE;
}

DWORD WaitForSingleObject(HANDLE object, DWORD milliseconds) {
  auto found = compat::FindHandle(object);
  if (!found) {
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
  }
  return found->Wait(milliseconds);
}

void InitializeCriticalSection(LPCRITICAL_SECTION section) { section->impl = new std::recursive_mutex; }
void DeleteCriticalSection(LPCRITICAL_SECTION section) {
  delete static_cast<std::recursive_mutex*>(section->impl);
  section->impl = nullptr;
}
void EnterCriticalSection(LPCRITICAL_SECTION section) { static_cast<std::recursive_mutex*>(section->impl)->lock(); }
void LeaveCriticalSection(LPCRITICAL_SECTION section) {
  static_cast<std::recursive_mutex*>(section->impl)->unlock();
}

DWORD GetCurrentProcessId() { return static_cast<DWORD>(::getpid()); }
DWORD GetCurrentThreadId() { return static_cast<DWORD>(::gettid()); }
