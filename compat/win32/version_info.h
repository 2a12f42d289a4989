// File-version records and the system folder. No file on this platform carries a version
// record, so the size query answers 0 and the other calls fail (unless a test gives a file one).
#pragma once

#include "compat/win32/win_types.h"

struct VS_FIXEDFILEINFO {
  DWORD dwSignature;
  DWORD dwStrucVersion;
  DWORD dwFileVersionMS;
  DWORD dwFileVersionLS;
  DWORD dwProductVersionMS;
  DWORD dwProductVersionLS;
  DWORD dwFileFlagsMask;
  DWORD dwFileFlags;
  DWORD dwFileOS;
  DWORD dwFileType;
  DWORD dwFileSubtype;
  DWORD dwFileDateMS;
  DWORD dwFileDateLS;
};

DWORD GetFileVersionInfoSizeA(LPCSTR fileName, LPDWORD handle);
BOOL GetFileVersionInfoA(LPCSTR fileName, DWORD handle, DWORD size, LPVOID data);
BOOL VerQueryValueA(LPCVOID block, LPCSTR subBlock, LPVOID* buffer, PUINT length);
// The folder of the system's shared libraries; the length written, 0 on failure.
UINT GetSystemDirectoryA(LPSTR buffer, UINT size);

namespace compat {

// Gives the file (by the path as asked for) a version record with these file-version words;
// ClearFileVersionsForTesting takes all of them away again.
void SetFileVersionForTesting(const char* path, DWORD versionMS, DWORD versionLS);
void ClearFileVersionsForTesting();

}  // namespace compat
