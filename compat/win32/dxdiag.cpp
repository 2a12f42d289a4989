// The diagnostic provider: answers that this platform layer provides Direct3D 9.0c.
#include "compat/win32/dxdiag.h"

#include <atomic>
#include <cwchar>

const CLSID CLSID_DxDiagProvider = {0xA65B8071, 0x3BFE, 0x4213, {0x9A, 0x5B, 0x49, 0x1D, 0xA4, 0x46, 0x1C, 0xA7}};
const IID IID_IDxDiagProvider = {0x9C6B4CB0, 0x23F8, 0x49CC, {0xA3, 0xED, 0x45, 0xA5, 0x50, 0x00, 0xA6, 0xD2}};
const IID IID_IDxDiagContainer = {0x7D0F462F, 0x4064, 0x4862, {0xBC, 0x7F, 0x93, 0x3E, 0x50, 0x58, 0xC1, 0x0F}};

namespace compat {
namespace {

// The count starts at 1 for the creator. Release deletes the object when the count reaches 0, so a
// caller must not touch it after its last Release.
template <typename Interface>
class RefCounted : public Interface {
 public:
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

 private:
  std::atomic<ULONG> refs_{1};
};

// The root holds one child, "DxDiag_SystemInfo", which holds the version properties.
class Container : public RefCounted<IDxDiagContainer> {
 public:
  // root_ chooses the role: the root has only the child container, and the child has only the
  // properties.
  explicit Container(bool root) : root_(root) {}

  HRESULT QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDxDiagContainer) {
      *object = static_cast<IDxDiagContainer*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  HRESULT GetNumberOfChildContainers(DWORD* count) override {
    if (!count) return E_POINTER;
    *count = root_ ? 1 : 0;
    return S_OK;
  }
  HRESULT EnumChildContainerNames(DWORD index, LPWSTR name, DWORD nameSize) override {
    if (!root_ || index != 0 || !name) return E_INVALIDARG;
    // nameSize counts wide characters including the terminator, so "DxDiag_SystemInfo" needs 18.
    if (nameSize < std::wcslen(kSystemInfo) + 1) return DXDIAG_E_INSUFFICIENT_BUFFER;
    std::wcscpy(name, kSystemInfo);
    return S_OK;
  }
  HRESULT GetChildContainer(LPCWSTR name, IDxDiagContainer** container) override {
    if (!name || !container) return E_INVALIDARG;
    *container = nullptr;
    if (!root_ || std::wcscmp(name, kSystemInfo) != 0) return E_INVALIDARG;
    *container = new Container(false);
    return S_OK;
  }
  HRESULT GetNumberOfProps(DWORD* count) override {
    if (!count) return E_POINTER;
    *count = root_ ? 0 : 3;
    return S_OK;
  }
  HRESULT EnumPropNames(DWORD index, LPWSTR name, DWORD nameSize) override {
    // The index order is fixed: 0 is the major version, 1 the minor version, 2 the letter.
    static const wchar_t* const kNames[] = {kMajor, kMinor, kLetter};
    if (root_ || index >= 3 || !name) return E_INVALIDARG;
    if (nameSize < std::wcslen(kNames[index]) + 1) return DXDIAG_E_INSUFFICIENT_BUFFER;
    std::wcscpy(name, kNames[index]);
    return S_OK;
  }
  HRESULT GetProp(LPCWSTR name, VARIANT* value) override {
    if (!name || !value) return E_INVALIDARG;
    if (root_) return E_INVALIDARG;
    if (std::wcscmp(name, kMajor) == 0 || std::wcscmp(name, kMinor) == 0) {
      // The variant is cleared first so that a string it already holds is freed. Because the clear
      // reads vt, value must have been initialised, for example with VariantInit.
      VariantClear(value);
      value->vt = VT_UI4;
      // The major version reads as 9 and the minor as 0.
      value->ulVal = std::wcscmp(name, kMajor) == 0 ? 9 : 0;
      return S_OK;
    }
    if (std::wcscmp(name, kLetter) == 0) {
      VariantClear(value);
      value->vt = VT_BSTR;
      value->bstrVal = SysAllocString(L"c");
      // If the allocation fails, the variant is left as VT_BSTR with a null string and
      // E_OUTOFMEMORY is returned.
      return value->bstrVal ? S_OK : E_OUTOFMEMORY;
    }
    return E_INVALIDARG;
  }

 private:
  static constexpr const wchar_t* kSystemInfo = L"DxDiag_SystemInfo";
  static constexpr const wchar_t* kMajor = L"dwDirectXVersionMajor";
  static constexpr const wchar_t* kMinor = L"dwDirectXVersionMinor";
  static constexpr const wchar_t* kLetter = L"szDirectXVersionLetter";
  bool root_;
};

class Provider : public RefCounted<IDxDiagProvider> {
 public:
  HRESULT QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDxDiagProvider) {
      *object = static_cast<IDxDiagProvider*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  HRESULT Initialize(DXDIAG_INIT_PARAMS* params) override {
    if (!params) return E_POINTER;
    // Initialize succeeds once per provider, and the fields of params are never read; only its
    // non-null pointer is checked.
    if (initialized_) return static_cast<HRESULT>(0x800704DFu);  // already initialised
    initialized_ = true;
    return S_OK;
  }
  HRESULT GetRootContainer(IDxDiagContainer** container) override {
    if (!container) return E_POINTER;
    *container = nullptr;
    // A root container is given out only after a successful Initialize.
    if (!initialized_) return CO_E_NOTINITIALIZED;
    *container = new Container(true);
    return S_OK;
  }

 private:
  bool initialized_ = false;
};

// QueryInterface adds a reference when it succeeds, so releasing the creation reference leaves
// exactly the caller's one. For an unknown interface the count falls to 0, the provider is deleted
// and *object is null.
HRESULT CreateProvider(REFIID riid, void** object) {
  auto* provider = new Provider;
  const HRESULT hr = provider->QueryInterface(riid, object);
  provider->Release();
  return hr;
}

// This is registered during static initialisation, in the file that defines CLSID_DxDiagProvider,
// so CoCreateInstance finds the factory whenever the game links the identifier.
const ComClassRegistrar g_registrar(CLSID_DxDiagProvider, &CreateProvider);

}  // namespace
}  // namespace compat
