// COM start-up and object creation, variants and strings, and the ANSI <-> wide conversions.
// The "ANSI" code page of this platform is UTF-8 (the game's texts are stored as UTF-8); wide
// strings are wchar_t (32 bits here), one character per unit.
#pragma once

#include "compat/win32/win_types.h"

constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
constexpr DWORD CLSCTX_INPROC_HANDLER = 0x2;
constexpr DWORD CLSCTX_LOCAL_SERVER = 0x4;
constexpr DWORD CLSCTX_INPROC = 0x3;
constexpr DWORD CLSCTX_ALL = 0x17;

constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154u);
constexpr HRESULT CO_E_NOTINITIALIZED = static_cast<HRESULT>(0x800401F0u);

constexpr UINT CP_ACP = 0;
constexpr UINT CP_UTF8 = 65001;

// S_OK on a thread's first call, S_FALSE on the further ones (each needs CoUninitialize).
HRESULT CoInitialize(LPVOID reserved);
HRESULT CoInitializeEx(LPVOID reserved, DWORD coInit);
void CoUninitialize();
// Creates an object of a class that this layer provides (see compat::RegisterComClass).
HRESULT CoCreateInstance(REFCLSID classId, LPUNKNOWN outer, DWORD context, REFIID interfaceId, LPVOID* object);

// Strings and variants.
BSTR SysAllocString(const wchar_t* text);
void SysFreeString(BSTR text);
UINT SysStringLen(BSTR text);

using VARTYPE = USHORT;
constexpr VARTYPE VT_EMPTY = 0;
constexpr VARTYPE VT_I4 = 3;
constexpr VARTYPE VT_BSTR = 8;
constexpr VARTYPE VT_BOOL = 11;
constexpr VARTYPE VT_UI4 = 19;

struct VARIANT {
  VARTYPE vt;
  WORD wReserved1;
  WORD wReserved2;
  WORD wReserved3;
  union {
    LONG lVal;
    ULONG ulVal;
    SHORT boolVal;
    BSTR bstrVal;
    LONGLONG llVal;
  };
};
void VariantInit(VARIANT* variant);
// Frees a string value and leaves the variant empty.
HRESULT VariantClear(VARIANT* variant);

// Conversions between UTF-8 (both code pages) and wide text. With a size of 0 they return the
// size needed (counting the terminating 0 when the input length is -1); 0 on failure.
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR text, int length, LPWSTR wide, int wideSize);
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wide, int length, LPSTR text, int size,
                        LPCSTR defaultChar, LPBOOL usedDefaultChar);

namespace compat {

// A class that CoCreateInstance can make: creates an object and returns the asked interface
// (with one reference) in *object.
using ComFactory = HRESULT (*)(REFIID interfaceId, void** object);
// Registers a class (replacing an earlier factory, which is returned; tests put fakes in this
// way). Put the registration in the same source file that defines the class's identifier, so
// that linking the identifier (which the game uses) links the registration too.
ComFactory RegisterComClass(REFCLSID classId, ComFactory factory);

// A registrar object for namespace scope: `static compat::ComClassRegistrar r(CLSID_X, &Create);`
struct ComClassRegistrar {
  ComClassRegistrar(REFCLSID classId, ComFactory factory) { RegisterComClass(classId, factory); }
};

}  // namespace compat
