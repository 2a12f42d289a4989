// The installed DirectX version: the diagnostic provider first, the system files' versions
// second.
#include "framework/platform/dx_version.h"

#include <dxdiag.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// One row of the file-version table: the file, its minimum version (for files that exist in a
// major version 4 and 5 line, one minimum per line) and the version it proves.
struct FileRow {
  const char* file;
  // Versions are packed with MakeInt64, so an unsigned comparison orders them field by field,
  // starting from the major number.
  std::uint64_t minimum;
  std::uint64_t minimumV5;  // 0: the whole value is compared against `minimum`
  DWORD major;
  DWORD minor;
  char letter;
};

// Rows run from older to newer versions, and each match overwrites the result, so the last
// matching row decides it.
const FileRow kFileRows[] = {
    {"ddraw.dll", MakeInt64(4, 2, 0, 95), 0, 1, 0, ' '},
    {"ddraw.dll", MakeInt64(4, 3, 0, 1096), 0, 2, 0, ' '},
    {"ddraw.dll", MakeInt64(4, 4, 0, 68), 0, 3, 0, ' '},
    {"d3drg8x.dll", MakeInt64(4, 4, 0, 70), 0, 3, 0, 'a'},
    {"ddraw.dll", MakeInt64(4, 5, 0, 155), 0, 5, 0, ' '},
    {"ddraw.dll", MakeInt64(4, 6, 0, 318), 0, 6, 0, ' '},
    {"ddraw.dll", MakeInt64(4, 6, 0, 436), 0, 6, 1, ' '},
    {"dplayx.dll", MakeInt64(4, 6, 3, 518), 0, 6, 1, 'a'},
    {"ddraw.dll", MakeInt64(4, 7, 0, 700), 0, 7, 0, ' '},
    {"dinput.dll", MakeInt64(4, 7, 0, 716), 0, 7, 0, 'a'},
    {"ddraw.dll", MakeInt64(4, 8, 0, 400), MakeInt64(5, 1, 2258, 400), 8, 0, ' '},
    {"d3d8.dll", MakeInt64(4, 8, 1, 881), MakeInt64(5, 1, 2600, 881), 8, 1, ' '},
    {"d3d8.dll", MakeInt64(4, 8, 1, 901), MakeInt64(5, 1, 2600, 901), 8, 1, 'a'},
    {"mpg2splt.ax", MakeInt64(6, 3, 1, 885), 0, 8, 1, 'b'},
    {"dpnet.dll", MakeInt64(4, 9, 0, 134), MakeInt64(5, 2, 3677, 134), 8, 2, ' '},
};

bool RowMatches(const FileRow& row, std::uint64_t version) {
  if (row.minimumV5 == 0) return CompareLargeInts(version, row.minimum) >= 0;
  switch (version >> 48) {
    case 4:
      return CompareLargeInts(version, row.minimum) >= 0;
    case 5:
      return CompareLargeInts(version, row.minimumV5) >= 0;
    default:
      return false;
  }
}

// Reads one property of the container into `value`; true when it has the wanted type.
bool ReadProp(IDxDiagContainer* container, const wchar_t* name, VARTYPE type, VARIANT* value) {
  // VariantInit leaves value empty first, so the later VariantClear works whether or not GetProp
  // filled it.
  VariantInit(value);
  return SUCCEEDED(container->GetProp(name, value)) && value->vt == type;
}

}  // namespace

// Compares instead of subtracting, because a 64-bit difference does not fit in an int.
int CompareLargeInts(std::uint64_t a, std::uint64_t b) { return a > b ? 1 : a < b ? -1 : 0; }

// Frees the buffer on every path once it is allocated. The result is S_OK only when the root block
// yields fixed info, with the MS word as the upper 32 bits and the LS word as the lower 32.
HRESULT GetFileVersion(const char* path, std::uint64_t* version) {
  if (!path || !version) return E_INVALIDARG;
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeA(path, &handle);
  if (size == 0) return E_FAIL;
  void* buffer = std::malloc(size);
  if (!buffer) return E_OUTOFMEMORY;
  HRESULT result = E_FAIL;
  VS_FIXEDFILEINFO* info = nullptr;
  UINT length = 0;
  if (GetFileVersionInfoA(path, 0, size, buffer) &&
      VerQueryValueA(buffer, "\\", reinterpret_cast<LPVOID*>(&info), &length) && info) {
    *version = (static_cast<std::uint64_t>(info->dwFileVersionMS) << 32) | info->dwFileVersionLS;
    result = S_OK;
  }
  std::free(buffer);
  return result;
}

HRESULT GetDirectXVersionViaDxDiag(DWORD* major, DWORD* minor, char* letter) {
  bool foundMajor = false, foundMinor = false, foundLetter = false;
  // S_FALSE from a thread where COM is already started also counts as success, and CoUninitialize
  // balances it.
  const bool comStarted = SUCCEEDED(CoInitialize(nullptr));
  IDxDiagProvider* provider = nullptr;
  if (SUCCEEDED(CoCreateInstance(CLSID_DxDiagProvider, nullptr, CLSCTX_INPROC_SERVER, IID_IDxDiagProvider,
                                 reinterpret_cast<void**>(&provider)))) {
    DXDIAG_INIT_PARAMS params{};
    params.dwSize = 16;
    params.dwDxDiagHeaderVersion = DXDIAG_DX9_SDK_VERSION;
    params.bAllowWHQLChecks = FALSE;
    params.pReserved = nullptr;
    IDxDiagContainer* root = nullptr;
    IDxDiagContainer* system = nullptr;
    if (SUCCEEDED(provider->Initialize(&params)) && SUCCEEDED(provider->GetRootContainer(&root)) &&
        SUCCEEDED(root->GetChildContainer(L"DxDiag_SystemInfo", &system))) {
      VARIANT value;
      // Each property is read on its own. A missing property leaves its output as it was, and the
      // call then returns E_FAIL.
      if (ReadProp(system, L"dwDirectXVersionMajor", VT_UI4, &value)) {
        *major = value.ulVal;
        foundMajor = true;
      }
      VariantClear(&value);
      if (ReadProp(system, L"dwDirectXVersionMinor", VT_UI4, &value)) {
        *minor = value.ulVal;
        foundMinor = true;
      }
      VariantClear(&value);
      if (ReadProp(system, L"szDirectXVersionLetter", VT_BSTR, &value) && value.bstrVal) {
        char text[10] = {};
        // Converting with -1 includes the terminator, and only the first character is kept.
        WideCharToMultiByte(CP_ACP, 0, value.bstrVal, -1, text, 10, nullptr, nullptr);
        *letter = text[0];
        foundLetter = true;
      }
      VariantClear(&value);
    }
    if (system) system->Release();
    if (root) root->Release();
    provider->Release();
  }
  if (comStarted) CoUninitialize();
  return foundMajor && foundMinor && foundLetter ? S_OK : E_FAIL;
}

HRESULT GetDirectXVersionViaFileVersions(DWORD* major, DWORD* minor, char* letter) {
  *major = 0;
  *minor = 0;
  *letter = ' ';
  char folder[MAX_PATH];
  // Without a system folder, the outputs stay at 0.0 with a blank letter and the result is still
  // S_OK, so GetDXVersion never fails through this path.
  if (GetSystemDirectoryA(folder, MAX_PATH) == 0) return S_OK;
  auto fileVersion = [&](const char* file, std::uint64_t* version) {
    const std::string path = std::string(folder) + "\\" + file;
    return SUCCEEDED(GetFileVersion(path.c_str(), version));
  };
  for (const FileRow& row : kFileRows) {
    std::uint64_t version = 0;
    if (fileVersion(row.file, &version) && RowMatches(row, version)) {
      *major = row.major;
      *minor = row.minor;
      *letter = row.letter;
    }
  }
  std::uint64_t version = 0;
  // Finding d3d9.dll means 9.0 and overrides every table row; no letter is told apart here.
  if (fileVersion("d3d9.dll", &version)) {
    *major = 9;
    *minor = 0;
    *letter = ' ';
  }
  return S_OK;
}

HRESULT GetDXVersion(DWORD* version, char* text, int textLength) {
  if (version) *version = 0;
  if (text && textLength >= 1) text[0] = '\0';
  DWORD major = 0, minor = 0;
  char letter = ' ';
  // The file scan runs only when the provider fails. It resets all three outputs first, so partial
  // values from the provider are never mixed in.
  if (FAILED(GetDirectXVersionViaDxDiag(&major, &minor, &letter)) &&
      FAILED(GetDirectXVersionViaFileVersions(&major, &minor, &letter)))
    return E_FAIL;
  // Version 9, 0, 'c' gives ((9 << 8) + 0) << 8 = 0x090000, plus 3 = 0x090003, with the text 9.0c.
  letter = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
  DWORD value = ((major << 8) + minor) << 8;
  if (letter >= 'a' && letter <= 'z') value += static_cast<DWORD>(letter - 'a' + 1);
  if (version) *version = value;
  if (text && textLength >= 1) {
    if (letter == ' ')
      std::snprintf(text, static_cast<std::size_t>(textLength), "%d.%d", static_cast<int>(major),
                    static_cast<int>(minor));
    else
      std::snprintf(text, static_cast<std::size_t>(textLength), "%d.%d%c", static_cast<int>(major),
                    static_cast<int>(minor), letter);
    text[textLength - 1] = '\0';
  }
  return S_OK;
}
