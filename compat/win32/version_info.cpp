// File-version records: none on this platform (see version_info.h).
#include "compat/win32/version_info.h"

#include <cstring>

#include "compat/win32/kernel.h"

DWORD GetFileVersionInfoSizeA(LPCSTR, LPDWORD handle) {
  if (handle) *handle = 0;
  SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
  return 0;
}

BOOL GetFileVersionInfoA(LPCSTR, DWORD, DWORD, LPVOID) {
  SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
  return FALSE;
}

BOOL VerQueryValueA(LPCVOID, LPCSTR, LPVOID* buffer, PUINT length) {
  if (buffer) *buffer = nullptr;
  if (length) *length = 0;
  return FALSE;
}

UINT GetSystemDirectoryA(LPSTR buffer, UINT size) {
  static const char kFolder[] = "/usr/lib";
  const UINT n = sizeof kFolder - 1;
  if (!buffer || size <= n) return n + 1;  // the size needed
  std::memcpy(buffer, kFolder, n + 1);
  return n;
}
