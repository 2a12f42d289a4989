// COM start-up, class registry, strings, variants and text conversions (see com.h).
#include "compat/win32/com.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <mutex>
#include <vector>

#include "compat/win32/kernel.h"

namespace compat {
namespace {

// Per-thread count of CoInitialize calls not yet matched by CoUninitialize. Only the step from 0
// to 1 returns S_OK, and each thread keeps its own count. CoCreateInstance never reads it, so
// creation also works on a thread that never initialised.
thread_local int t_comDepth = 0;

// One registered class: the identifier that CoCreateInstance matches and the factory it then
// calls.
struct ComClass {
  CLSID id;
  ComFactory factory;
};

// The lock serialises RegisterComClass and CoCreateInstance, which read and change the same
// vector.
struct Registry {
  std::mutex lock;
  std::vector<ComClass> classes;
};

// The registry is a function-local static, so it is constructed on first use. Registrars in other
// files' static initialisers can therefore register whatever order those initialisers run in.
Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

// Appends the UTF-8 bytes of one code point.
void AppendUtf8(std::vector<char>& out, char32_t c) {
  // Example: U+00E9 is below 0x800, so it takes two bytes: 0xC0|(0xE9>>6) = 0xC3, then
  // 0x80|(0xE9&0x3F) = 0xA9.
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// Decodes UTF-8; a malformed byte stands for itself (as a Latin-1 character).
std::vector<wchar_t> DecodeUtf8(const unsigned char* s, std::size_t n) {
  std::vector<wchar_t> out;
  for (std::size_t i = 0; i < n;) {
    const unsigned char b = s[i];
    // The lead byte gives the number of continuation bytes: F0–F7 three, E0–EF two, C0–DF one, and
    // anything below 0x80 none.
    int extra = b >= 0xF0 && b < 0xF8 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
    // Bytes F8 and above, and stray continuation bytes 80–BF, cannot start a sequence, so they are
    // marked as failures.
    if (b >= 0xF8 || (b >= 0x80 && b < 0xC0)) extra = -1;
    char32_t c = extra == 3 ? b & 0x07 : extra == 2 ? b & 0x0F : extra == 1 ? b & 0x1F : b;
    // The test i + extra < n keeps every continuation byte inside the input. A sequence cut off by
    // the end falls back to single bytes.
    bool ok = extra >= 0 && i + static_cast<std::size_t>(extra) < n;
    for (int k = 1; ok && k <= extra; ++k) {
      if ((s[i + k] & 0xC0) != 0x80) ok = false;
      else c = (c << 6) | (s[i + k] & 0x3F);
    }
    // On failure only the lead byte is used up, so the bytes after it are decoded afresh. For
    // example, "C3 41" gives U+00C3 and then 'A'.
    if (!ok) {
      out.push_back(static_cast<wchar_t>(b));
      ++i;
      continue;
    }
    out.push_back(static_cast<wchar_t>(c));
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

}  // namespace

// The search is linear. An identifier already present has its factory replaced in place, so the
// vector never holds two entries with the same id.
ComFactory RegisterComClass(REFCLSID classId, ComFactory factory) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> guard(r.lock);
  for (auto& c : r.classes)
    if (c.id == classId) {
      const ComFactory previous = c.factory;
      c.factory = factory;
      return previous;
    }
  r.classes.push_back({classId, factory});
  return nullptr;
}

}  // namespace compat

HRESULT CoInitialize(LPVOID) { return ++compat::t_comDepth == 1 ? S_OK : S_FALSE; }
HRESULT CoInitializeEx(LPVOID reserved, DWORD) { return CoInitialize(reserved); }
void CoUninitialize() {
  // The count never goes below zero, so an extra CoUninitialize has no effect.
  if (compat::t_comDepth > 0) --compat::t_comDepth;
}

HRESULT CoCreateInstance(REFCLSID classId, LPUNKNOWN outer, DWORD, REFIID interfaceId, LPVOID* object) {
  // The output pointer is cleared before any other check, so every later failure leaves *object
  // null.
  if (!object) return E_POINTER;
  *object = nullptr;
  if (outer) return static_cast<HRESULT>(0x80040110u);  // no aggregation
  compat::ComFactory factory = nullptr;
  {
    compat::Registry& r = compat::TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    for (const auto& c : r.classes)
      if (c.id == classId) factory = c.factory;
  }
  // The factory is copied under the lock and called after the lock is released. A factory can
  // therefore register classes or create objects itself without deadlocking.
  if (!factory) return REGDB_E_CLASSNOTREG;
  return factory(interfaceId, object);
}

// A string is its length (in characters) in front of the characters, as the platform lays it out.
BSTR SysAllocString(const wchar_t* text) {
  if (!text) return nullptr;
  const std::size_t n = std::wcslen(text);
  // The block holds two 32-bit words followed by n+1 wide characters. The length goes in the
  // second word, and the pointer handed out points past both words, which is why SysFreeString and
  // SysStringLen step back two words.
  auto* block = static_cast<std::uint32_t*>(std::malloc(sizeof(std::uint32_t) * 2 + (n + 1) * sizeof(wchar_t)));
  if (!block) return nullptr;
  block[1] = static_cast<std::uint32_t>(n);
  auto* chars = reinterpret_cast<wchar_t*>(block + 2);
  // Copying n+1 characters includes the terminating 0.
  std::wmemcpy(chars, text, n + 1);
  return chars;
}

void SysFreeString(BSTR text) {
  if (text) std::free(reinterpret_cast<std::uint32_t*>(text) - 2);
}

UINT SysStringLen(BSTR text) { return text ? (reinterpret_cast<std::uint32_t*>(text) - 2)[1] : 0; }

void VariantInit(VARIANT* variant) {
  if (!variant) return;
  // The whole union is zeroed before vt is set, so no stale value survives.
  std::memset(variant, 0, sizeof *variant);
  variant->vt = VT_EMPTY;
}

HRESULT VariantClear(VARIANT* variant) {
  if (!variant) return E_INVALIDARG;
  // Only a BSTR owns memory here. It is freed before the memset, because the memset erases the
  // pointer.
  if (variant->vt == VT_BSTR) SysFreeString(variant->bstrVal);
  std::memset(variant, 0, sizeof *variant);
  variant->vt = VT_EMPTY;
  return S_OK;
}

int MultiByteToWideChar(UINT, DWORD, LPCSTR text, int length, LPWSTR wide, int wideSize) {
  if (!text || wideSize < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // A length of -1 counts the terminator, so the result includes the trailing 0. For example, "é"
  // with -1 is the bytes C3 A9 00, so n is 3 and the result is 2 wide characters.
  const std::size_t n = length < 0 ? std::strlen(text) + 1 : static_cast<std::size_t>(length);
  const std::vector<wchar_t> decoded = compat::DecodeUtf8(reinterpret_cast<const unsigned char*>(text), n);
  // A wideSize of 0 is a size query, and the output buffer is not touched.
  if (wideSize == 0) return static_cast<int>(decoded.size());
  // Nothing is written unless the whole result fits; there is no partial conversion.
  if (!wide || decoded.size() > static_cast<std::size_t>(wideSize)) {
    SetLastError(122);  // insufficient buffer
    return 0;
  }
  std::copy(decoded.begin(), decoded.end(), wide);
  return static_cast<int>(decoded.size());
}

int WideCharToMultiByte(UINT, DWORD, LPCWSTR wide, int length, LPSTR text, int size, LPCSTR, LPBOOL usedDefault) {
  if (!wide || size < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // No default character is ever substituted, so usedDefault is always FALSE.
  if (usedDefault) *usedDefault = FALSE;
  const std::size_t n = length < 0 ? std::wcslen(wide) + 1 : static_cast<std::size_t>(length);
  std::vector<char> encoded;
  // Example: L"é" with -1 gives n = 2 and encodes as C3 A9 00, which is 3 bytes.
  for (std::size_t i = 0; i < n; ++i) compat::AppendUtf8(encoded, static_cast<char32_t>(wide[i]));
  if (size == 0) return static_cast<int>(encoded.size());
  if (!text || encoded.size() > static_cast<std::size_t>(size)) {
    SetLastError(122);
    return 0;
  }
  std::memcpy(text, encoded.data(), encoded.size());
  return static_cast<int>(encoded.size());
}
