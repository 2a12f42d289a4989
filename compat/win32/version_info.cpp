// File-version records: none on this platform (see version_info.h).
#include "compat/win32/version_info.h"

#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "compat/win32/kernel.h"

namespace compat {
namespace {

// Written into each record that SetFileVersionForTesting makes; VerQueryValueA refuses any block
// whose first word differs.
constexpr DWORD kSignature = 0xFEEF04BDu;

struct Versions {
  std::mutex lock;
  std::map<std::string, VS_FIXEDFILEINFO> files;
};

// Built on first use and shared by every caller; each read or write of the map holds its mutex.
Versions& TheVersions() {
  static Versions versions;
  return versions;
}

// Copies the record out while the lock is held, so the caller keeps its own copy after release; a
// null name answers false and leaves info untouched.
bool Find(LPCSTR fileName, VS_FIXEDFILEINFO* info) {
  if (!fileName) return false;
  Versions& v = TheVersions();
  std::lock_guard<std::mutex> guard(v.lock);
  auto it = v.files.find(fileName);
  if (it == v.files.end()) return false;
  *info = it->second;
  return true;
}

}  // namespace

// File and product version words get the same values, and a second call for the same path replaces
// the first record.
void SetFileVersionForTesting(const char* path, DWORD versionMS, DWORD versionLS) {
  VS_FIXEDFILEINFO info{};
  info.dwSignature = kSignature;
  info.dwStrucVersion = 0x00010000;
  info.dwFileVersionMS = info.dwProductVersionMS = versionMS;
  info.dwFileVersionLS = info.dwProductVersionLS = versionLS;
  Versions& v = TheVersions();
  std::lock_guard<std::mutex> guard(v.lock);
  v.files[path] = info;
}

void ClearFileVersionsForTesting() {
  Versions& v = TheVersions();
  std::lock_guard<std::mutex> guard(v.lock);
  v.files.clear();
}

}  // namespace compat

// A record is its fixed information block, which the root query ("\\") points into.
DWORD GetFileVersionInfoSizeA(LPCSTR fileName, LPDWORD handle) {
  if (handle) *handle = 0;
  VS_FIXEDFILEINFO info;
  // The size is exactly one fixed block, so GetFileVersionInfoA's size check passes with this
  // value.
  if (compat::Find(fileName, &info)) return sizeof info;
  SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
  return 0;
}

BOOL GetFileVersionInfoA(LPCSTR fileName, DWORD, DWORD size, LPVOID data) {
  VS_FIXEDFILEINFO info;
  // A buffer smaller than one block fails with nothing written.
  if (!data || !compat::Find(fileName, &info) || size < sizeof info) {
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return FALSE;
  }
  std::memcpy(data, &info, sizeof info);
  return TRUE;
}

BOOL VerQueryValueA(LPCVOID block, LPCSTR subBlock, LPVOID* buffer, PUINT length) {
  // The outputs are cleared first, so every failing call leaves a null pointer and a length of 0.
  if (buffer) *buffer = nullptr;
  if (length) *length = 0;
  if (!block || !subBlock || !buffer || std::strcmp(subBlock, "\\") != 0) return FALSE;
  if (static_cast<const VS_FIXEDFILEINFO*>(block)->dwSignature != compat::kSignature) return FALSE;
  *buffer = const_cast<LPVOID>(block);
  if (length) *length = sizeof(VS_FIXEDFILEINFO);
  return TRUE;
}

UINT GetSystemDirectoryA(LPSTR buffer, UINT size) {
  static const char kFolder[] = "/usr/lib";
  const UINT n = sizeof kFolder - 1;
  // Example: "/usr/lib" has 8 characters, so a size of 8 or less writes nothing and returns 9, the
  // size with the terminator; a size of 9 copies all 9 bytes and returns 8.
  if (!buffer || size <= n) return n + 1;  // the size needed
  std::memcpy(buffer, kFolder, n + 1);
  return n;
}
