// The installed DirectX version, as one comparable number ((major << 8 | minor) << 8, plus the
// letter's place in the alphabet) and as text ("9.0c").
#pragma once

#include <cstdint>

#include <windows.h>

// S_OK, or E_FAIL when neither the diagnostic provider nor the file versions answer. Either
// pointer may be null; no text is written when textLength is below 1.
HRESULT GetDXVersion(DWORD* version, char* text, int textLength);
// S_OK only when major, minor and letter were all found.
HRESULT GetDirectXVersionViaDxDiag(DWORD* major, DWORD* minor, char* letter);
// Always S_OK; 0.0 with a blank letter when nothing was recognised.
HRESULT GetDirectXVersionViaFileVersions(DWORD* major, DWORD* minor, char* letter);
// The file's version (high half (major << 16) | minor, low half (build << 16) | revision).
HRESULT GetFileVersion(const char* path, std::uint64_t* version);
// -1, 0 or 1, comparing unsigned.
int CompareLargeInts(std::uint64_t a, std::uint64_t b);
// The version w.x.y.z as one 64-bit value.
constexpr std::uint64_t MakeInt64(WORD w, WORD x, WORD y, WORD z) {
  return (static_cast<std::uint64_t>(w) << 48) | (static_cast<std::uint64_t>(x) << 32) |
         (static_cast<std::uint64_t>(y) << 16) | z;
}
