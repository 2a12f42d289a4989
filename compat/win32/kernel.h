// Kernel objects behind HANDLEs: mutexes (unnamed, and named ones shared by the user's
// processes), processes started by CreateProcessA, threads, snapshots; the last-error word;
// critical sections and interlocked counters.
#pragma once

#include "compat/win32/win_types.h"

constexpr DWORD INFINITE = 0xFFFFFFFFu;
constexpr DWORD WAIT_OBJECT_0 = 0x00000000u;
constexpr DWORD WAIT_ABANDONED = 0x00000080u;
constexpr DWORD WAIT_TIMEOUT = 0x00000102u;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFFu;

constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_ALREADY_EXISTS = 183;
constexpr DWORD ERROR_NOT_OWNER = 288;
constexpr DWORD ERROR_RESOURCE_TYPE_NOT_FOUND = 1813;

constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr DWORD FILE_ATTRIBUTE_REPARSE_POINT = 0x400;

// The attributes of whatever has the name (resolved as the file openers do, compat/crt/paths.h):
// FILE_ATTRIBUTE_REPARSE_POINT for a link, which is not followed (a link to nothing is there
// too), FILE_ATTRIBUTE_DIRECTORY for a folder, FILE_ATTRIBUTE_NORMAL for anything else.
// INVALID_FILE_ATTRIBUTES when nothing has the name (ERROR_FILE_NOT_FOUND) or it cannot be
// looked at (ERROR_ACCESS_DENIED, ERROR_PATH_NOT_FOUND).
DWORD GetFileAttributesA(LPCSTR name);

#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1)))

struct SECURITY_ATTRIBUTES {
  DWORD nLength;
  LPVOID lpSecurityDescriptor;
  BOOL bInheritHandle;
};
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

// The calling thread's last error, as the functions of this layer leave it.
DWORD GetLastError();
void SetLastError(DWORD error);

// Closes any handle of this layer. A named mutex's lock is given up when its last handle
// closes (or its process ends). FALSE with ERROR_INVALID_HANDLE for an unknown handle.
BOOL CloseHandle(HANDLE object);

// Mutexes are recursive and owned by the thread that waits on them, as on Windows.
// A named mutex is shared by every process of the user: when another handle (in this
// process or another) already holds the name, the call still returns a valid handle that owns
// nothing and GetLastError gives ERROR_ALREADY_EXISTS. The lock dies with its holder.
// A name whose lock cannot be made gives null: ERROR_PATH_NOT_FOUND when the user's runtime
// folder does not exist, ERROR_ACCESS_DENIED when the meeting folder is refused (see
// runtime_folder.h) or the lock cannot be opened; the reason is written to the debug output.
HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner, LPCSTR name);
BOOL ReleaseMutex(HANDLE mutex);

// Mutex: lock (WAIT_OBJECT_0) or WAIT_TIMEOUT. Process: waits for it to end. Thread: waits
// for it to return. WAIT_FAILED for an unknown handle.
DWORD WaitForSingleObject(HANDLE object, DWORD milliseconds);

// Critical sections: recursive locks owned by one process.
struct CRITICAL_SECTION {
  void* impl;
};
using LPCRITICAL_SECTION = CRITICAL_SECTION*;
void InitializeCriticalSection(LPCRITICAL_SECTION section);
void DeleteCriticalSection(LPCRITICAL_SECTION section);
void EnterCriticalSection(LPCRITICAL_SECTION section);
void LeaveCriticalSection(LPCRITICAL_SECTION section);

// Atomic counters; each returns the new value.
inline LONG InterlockedIncrement(LONG volatile* value) { return __atomic_add_fetch(value, 1, __ATOMIC_SEQ_CST); }
inline LONG InterlockedDecrement(LONG volatile* value) { return __atomic_sub_fetch(value, 1, __ATOMIC_SEQ_CST); }
inline LONG InterlockedExchange(LONG volatile* target, LONG value) {
  return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST);
}
inline LONG InterlockedCompareExchange(LONG volatile* target, LONG exchange, LONG comparand) {
  __atomic_compare_exchange_n(target, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
  return comparand;
}

DWORD GetCurrentThreadId();
DWORD GetCurrentProcessId();
