// The Direct3D object: the adapter's mode and capabilities, and device creation.
#include <SDL.h>

#include <atomic>
#include <cstdio>

#include "compat/d3d9/gl_device.h"
#include "compat/d3d9/test_hooks.h"

namespace compat {
namespace {

// When set, a simulated adapter changes the reported desktop format and caps and can make device
// creation fail.
std::atomic<SimulatedAdapter*> g_Simulated{nullptr};

// Reference counted from 1. The SDL video subsystem initialised in Direct3DCreate9 is shut down
// when the last reference goes.
class GlDirect3D9 final : public IDirect3D9 {
 public:
  // Only IUnknown is answered; every other interface ID gives E_NOINTERFACE with a null output.
  HRESULT QueryInterface(REFIID riid, void** ppvObject) override {
    if (!ppvObject) return E_POINTER;
    if (riid == IID_IUnknown) {
      *ppvObject = static_cast<IUnknown*>(this);
      AddRef();
      return S_OK;
    }
    *ppvObject = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++m_Refs; }
  ULONG Release() override {
    ULONG left = --m_Refs;
    if (left == 0) {
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      delete this;
    }
    return left;
  }

  // A single adapter is reported, and every method refuses any adapter but 0.
  UINT GetAdapterCount() override { return 1; }

  // If SDL cannot read the desktop mode, 640 by 480 at 60 Hz is reported instead.
  HRESULT GetAdapterDisplayMode(UINT Adapter, D3DDISPLAYMODE* pMode) override {
    if (Adapter != 0 || !pMode) return D3DERR_INVALIDCALL;
    SDL_DisplayMode mode{};
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) mode = SDL_DisplayMode{0, 640, 480, 60, nullptr};
    // The desktop is always drawn in 32-bit colour here.
    SimulatedAdapter* sim = g_Simulated;
    *pMode = D3DDISPLAYMODE{static_cast<UINT>(mode.w), static_cast<UINT>(mode.h), static_cast<UINT>(mode.refresh_rate),
                            sim ? sim->desktopFormat : D3DFMT_X8R8G8B8};
    return D3D_OK;
  }

  // Depth formats D16, D24X8 and D32 are accepted, and D24S8 only with stencil. Every other use
  // accepts only the two 32-bit colour formats.
  HRESULT CheckDeviceFormat(UINT Adapter, D3DDEVTYPE /*DeviceType*/, D3DFORMAT /*AdapterFormat*/, DWORD Usage,
                            D3DRESOURCETYPE /*RType*/, D3DFORMAT CheckFormat) override {
    if (Adapter != 0) return D3DERR_INVALIDCALL;
    if (Usage & D3DUSAGE_DEPTHSTENCIL) {
      if (CheckFormat == D3DFMT_D24S8) return IsStencilAvailable() ? D3D_OK : D3DERR_NOTAVAILABLE;
      return CheckFormat == D3DFMT_D16 || CheckFormat == D3DFMT_D24X8 || CheckFormat == D3DFMT_D32
                 ? D3D_OK
                 : D3DERR_NOTAVAILABLE;
    }
    return CheckFormat == D3DFMT_X8R8G8B8 || CheckFormat == D3DFMT_A8R8G8B8 ? D3D_OK : D3DERR_NOTAVAILABLE;
  }

  // Any pairing is accepted except D24S8 without stencil.
  HRESULT CheckDepthStencilMatch(UINT Adapter, D3DDEVTYPE /*DeviceType*/, D3DFORMAT /*AdapterFormat*/,
                                 D3DFORMAT /*RenderTargetFormat*/, D3DFORMAT DepthStencilFormat) override {
    if (Adapter != 0) return D3DERR_INVALIDCALL;
    if (DepthStencilFormat == D3DFMT_D24S8 && !IsStencilAvailable()) return D3DERR_NOTAVAILABLE;
    return D3D_OK;
  }

  // Caps report one texture stage and 8192-texel textures. A simulated adapter can refuse the HAL
  // or REF caps and replace the vertex shader version.
  HRESULT GetDeviceCaps(UINT Adapter, D3DDEVTYPE DeviceType, D3DCAPS9* pCaps) override {
    if (Adapter != 0 || !pCaps) return D3DERR_INVALIDCALL;
    if (DeviceType != D3DDEVTYPE_HAL && DeviceType != D3DDEVTYPE_REF) return D3DERR_NOTAVAILABLE;
    SimulatedAdapter* sim = g_Simulated;
    if (sim && !(DeviceType == D3DDEVTYPE_HAL ? sim->halCaps : sim->refCaps)) return D3DERR_NOTAVAILABLE;
    *pCaps = D3DCAPS9{};
    pCaps->DeviceType = DeviceType;
    pCaps->MaxTextureWidth = pCaps->MaxTextureHeight = 8192;
    pCaps->MaxActiveLights = GlDevice9::kMaxActiveLights;
    pCaps->MaxSimultaneousTextures = 1;
    pCaps->VertexShaderVersion = D3DVS_VERSION(2, 0);
    pCaps->PixelShaderVersion = D3DPS_VERSION(2, 0);
    if (sim) pCaps->VertexShaderVersion = sim->vertexShaderVersion;
    return D3D_OK;
  }

  // Each attempt is recorded in the simulated adapter, and the first failingAttempts attempts
  // fail. For example, with 2, attempts 1 and 2 fail and the third proceeds.
  HRESULT CreateDevice(UINT Adapter, D3DDEVTYPE DeviceType, HWND hFocusWindow, DWORD BehaviorFlags,
                       D3DPRESENT_PARAMETERS* pPresentationParameters,
                       IDirect3DDevice9** ppReturnedDeviceInterface) override {
    if (!ppReturnedDeviceInterface || !pPresentationParameters || Adapter != 0) return D3DERR_INVALIDCALL;
    *ppReturnedDeviceInterface = nullptr;
    if (DeviceType != D3DDEVTYPE_HAL && DeviceType != D3DDEVTYPE_REF) return D3DERR_NOTAVAILABLE;
    if (SimulatedAdapter* sim = g_Simulated) {
      sim->attempts.push_back({DeviceType, BehaviorFlags, pPresentationParameters->AutoDepthStencilFormat});
      if (static_cast<int>(sim->attempts.size()) <= sim->failingAttempts) return D3DERR_NOTAVAILABLE;
    }
    // The presentation parameters' window is used first, then the focus window.
    HWND window = pPresentationParameters->hDeviceWindow ? pPresentationParameters->hDeviceWindow : hFocusWindow;
    const char* error = "";
    GlDevice9* device = GlDevice9::Create(window, pPresentationParameters, &error);
    if (!device) {
      std::fprintf(stderr, "CreateDevice: %s\n", error);
      return D3DERR_NOTAVAILABLE;
    }
    *ppReturnedDeviceInterface = device;
    return D3D_OK;
  }

 private:
  std::atomic<ULONG> m_Refs{1};
};

}  // namespace

// Pass null to stop simulating.
void SimulateAdapter(SimulatedAdapter* adapter) { g_Simulated = adapter; }

}  // namespace compat

// Only D3D_SDK_VERSION or 32 is accepted. Each object takes its own SDL video initialisation,
// which its final Release undoes.
IDirect3D9* Direct3DCreate9(UINT SDKVersion) {
  if (SDKVersion != D3D_SDK_VERSION && SDKVersion != 32) return nullptr;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return nullptr;
  return new compat::GlDirect3D9;
}
