// Creation and destruction of the device, the cooperative level, Reset and the test hooks.
#include <cstdio>

#include "compat/d3d9/gl_device.h"
#include "compat/d3d9/gl_garbage.h"
#include "compat/d3d9/surface.h"
#include "compat/d3d9/test_hooks.h"
#include "compat/d3d9/texture.h"
#include "compat/win32/sdl_bridge.h"

namespace compat {
namespace {

// Shared by every device in the process and true until set otherwise. Create and Reset both read
// it to refuse a D24S8 automatic depth buffer.
std::atomic<bool> g_StencilAvailable{true};

}  // namespace

// Only affects later Create and Reset calls; a device that already exists keeps its depth buffer.
void SetStencilAvailable(bool available) { g_StencilAvailable = available; }
bool IsStencilAvailable() { return g_StencilAvailable; }

// These hooks act only on a GlDevice9. Any other device, or null, is quietly ignored.
void ForceDeviceNotReset(IDirect3DDevice9* device) {
  if (auto* d = dynamic_cast<GlDevice9*>(device)) d->ForceNotReset();
}

void SetGlStateCaching(IDirect3DDevice9* device, bool on) {
  if (auto* d = dynamic_cast<GlDevice9*>(device)) d->SetStateCaching(on);
}

void UseReferenceProgram(IDirect3DDevice9* device, bool on) {
  if (auto* d = dynamic_cast<GlDevice9*>(device)) d->UseReference(on);
}

// Returns false, writing nothing, when the device is not a GlDevice9 or times is null.
bool TakeFrameTimes(IDirect3DDevice9* device, DeviceFrameTimes* times) {
  auto* d = dynamic_cast<GlDevice9*>(device);
  if (!d || !times) return false;
  *times = d->TakeFrameTimes();
  return true;
}

bool GetProgramStats(IDirect3DDevice9* device, DeviceProgramStats* stats) {
  auto* d = dynamic_cast<GlDevice9*>(device);
  if (!d || !stats) return false;
  *stats = d->ProgramStats();
  return true;
}

// error must be non-null, since every failure writes a message to it. The caller's params may be
// changed here, because a zero size is written back.
GlDevice9* GlDevice9::Create(HWND window, D3DPRESENT_PARAMETERS* params, const char** error) {
  SDL_Window* sdl = SdlWindowOf(window);
  if (!sdl) {
    *error = "the window handle has no SDL window";
    return nullptr;
  }
  if (params->BackBufferWidth == 0 || params->BackBufferHeight == 0) {
    // As on the platform, a zero size in a window means the client area's size.
    int w = 0, h = 0;
    SDL_GetWindowSize(sdl, &w, &h);
    params->BackBufferWidth = static_cast<UINT>(w);
    params->BackBufferHeight = static_cast<UINT>(h);
  }
  // The stencil check runs before a context exists, so refusing the request costs nothing.
  if (params->EnableAutoDepthStencil && params->AutoDepthStencilFormat == D3DFMT_D24S8 && !IsStencilAvailable()) {
    *error = "no 8-bit stencil";
    return nullptr;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GLContext context = SDL_GL_CreateContext(sdl);
  if (!context) {
    // The buffer is static so the returned message stays valid after this function returns. A
    // later failure overwrites it.
    static char message[512];
    std::snprintf(message, sizeof message, "no OpenGL context: %s", SDL_GetError());
    *error = message;
    return nullptr;
  }
  SDL_GL_MakeCurrent(sdl, context);
  NewGlGeneration();
  SDL_GL_SetSwapInterval(0);  // Present never waits; the frame timer paces the game
  // The version can only be read once the context is current. At this point the device does not
  // yet own the context, so it is deleted here.
  if (epoxy_gl_version() < 30) {
    SDL_GL_DeleteContext(context);
    *error = "OpenGL 3.0 or later is needed";
    return nullptr;
  }
  auto* device = new GlDevice9(sdl, context, *params);
  if (!device->InitGl(error)) {
    // Release runs the destructor, which deletes the context.
    device->Release();
    return nullptr;
  }
  // The back buffer must exist before ResetState and WarmUp run.
  device->MakeBackBuffer();
  device->ResetState();
  device->WarmUp();
  return device;
}

GlDevice9::GlDevice9(SDL_Window* window, SDL_GLContext context, const D3DPRESENT_PARAMETERS& params)
    : m_Window(window), m_Context(context), m_Params(params) {}

GlDevice9::~GlDevice9() {
  // Makes the device's context current, so every deletion below targets it even if another context
  // was current.
  SDL_GL_MakeCurrent(m_Window, m_Context);
  for (GlTexture9*& t : m_Textures) {
    if (t) t->Release();
    t = nullptr;
  }
  if (m_RenderTarget) m_RenderTarget->Release();
  if (m_DepthStencil) m_DepthStencil->Release();
  if (m_AutoDepth) m_AutoDepth->Release();
  if (m_BackBuffer) m_BackBuffer->Release();
  // Textures and surfaces are released before CollectGlGarbage runs and before the context goes
  // away.
  CollectGlGarbage();
  glUseProgram(0);
  m_Programs.Clear();
  if (m_Framebuffer) glDeleteFramebuffers(1, &m_Framebuffer);
  if (m_ReadFramebuffer) glDeleteFramebuffers(1, &m_ReadFramebuffer);
  if (m_Sampler) glDeleteSamplers(1, &m_Sampler);
  SDL_GL_MakeCurrent(m_Window, nullptr);
  SDL_GL_DeleteContext(m_Context);
  NewGlGeneration();
}

void GlDevice9::MakeBackBuffer() {
  // Drops the previous targets. m_BackBuffer is not set to null here because it is reassigned
  // below.
  if (m_RenderTarget) m_RenderTarget->Release();
  if (m_DepthStencil) m_DepthStencil->Release();
  if (m_AutoDepth) m_AutoDepth->Release();
  if (m_BackBuffer) m_BackBuffer->Release();
  m_RenderTarget = nullptr;
  m_DepthStencil = nullptr;
  m_AutoDepth = nullptr;
  if (m_ReadFramebuffer == 0) {
    // Named framebuffer calls need an object that exists, not only a name.
    if (m_DirectStateAccess) glCreateFramebuffers(1, &m_ReadFramebuffer);
    else glGenFramebuffers(1, &m_ReadFramebuffer);
  }
  m_PresentSource = 0;  // the new back buffer's texture may reuse the old one's name
  m_BackBuffer = GlTexture9::Create(this, m_Params.BackBufferWidth, m_Params.BackBufferHeight, 1,
                                    D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT);
  IDirect3DSurface9* surface = nullptr;
  // The surface returned by GetSurfaceLevel carries its own reference, which m_RenderTarget holds.
  m_BackBuffer->GetSurfaceLevel(0, &surface);
  m_RenderTarget = static_cast<GlSurface9*>(surface);
  if (m_Params.EnableAutoDepthStencil) {
    m_AutoDepth = GlSurface9::CreateDepthStencil(this, m_Params.BackBufferWidth, m_Params.BackBufferHeight,
                                                 m_Params.AutoDepthStencilFormat, m_Params.MultiSampleType);
    if (m_AutoDepth) {
      // The extra reference lets both m_AutoDepth and m_DepthStencil release theirs independently.
      // If CreateDepthStencil fails, the device simply has no depth buffer.
      m_AutoDepth->AddRef();
      m_DepthStencil = m_AutoDepth;
    }
  }
  SetFullViewport();
  // Marking every group dirty makes the next Flush attach the new targets and resend all state.
  m_Dirty = kAll;
  // A new back buffer starts black, as the window's first frame would.
  Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
}

// Combines the program cache's counters with the warm-up counters into a single report.
DeviceProgramStats GlDevice9::ProgramStats() const {
  DeviceProgramStats s = m_Programs.Stats();
  s.warmed = m_WarmStats.warmed;
  s.warmedExactly = m_WarmStats.warmedExactly;
  s.warmMilliseconds = m_WarmStats.warmMilliseconds;
  s.newDrawStates = m_WarmStats.newDrawStates;
  return s;
}

HRESULT GlDevice9::QueryInterface(REFIID riid, void** ppvObject) {
  if (!ppvObject) return E_POINTER;
  // Only IUnknown is recognised; every other interface is refused with a null output.
  if (riid == IID_IUnknown) {
    *ppvObject = static_cast<IUnknown*>(this);
    AddRef();
    return S_OK;
  }
  *ppvObject = nullptr;
  return E_NOINTERFACE;
}

ULONG GlDevice9::AddRef() { return ++m_Refs; }

// The object is deleted when the count reaches zero, so the caller must not touch it after a
// return of 0.
ULONG GlDevice9::Release() {
  ULONG left = --m_Refs;
  if (left == 0) delete this;
  return left;
}

// The device is lost only through ForceNotReset, and Reset clears that state.
HRESULT GlDevice9::TestCooperativeLevel() { return m_ForcedLoss ? D3DERR_DEVICENOTRESET : D3D_OK; }

HRESULT GlDevice9::GetDeviceCaps(D3DCAPS9* pCaps) {
  if (!pCaps) return D3DERR_INVALIDCALL;
  *pCaps = D3DCAPS9{};
  pCaps->DeviceType = D3DDEVTYPE_HAL;
  pCaps->PresentationIntervals = D3DPRESENT_INTERVAL_IMMEDIATE | D3DPRESENT_INTERVAL_ONE;
  // The limits match what this device reads: one texture stage and one vertex stream.
  // MaxActiveLights matches the cap that ComputeLighting applies.
  pCaps->MaxTextureWidth = pCaps->MaxTextureHeight = 8192;
  pCaps->MaxActiveLights = kMaxActiveLights;
  pCaps->MaxSimultaneousTextures = 1;
  pCaps->MaxTextureBlendStages = 1;
  pCaps->MaxPrimitiveCount = 0xFFFFFF;
  pCaps->MaxVertexIndex = 0xFFFFFF;
  pCaps->MaxStreams = 1;
  pCaps->VertexShaderVersion = D3DVS_VERSION(2, 0);
  pCaps->PixelShaderVersion = D3DPS_VERSION(2, 0);
  return D3D_OK;
}

// Dialog mode is accepted and ignored.
HRESULT GlDevice9::SetDialogBoxMode(BOOL /*bEnableDialogs*/) { return D3D_OK; }

HRESULT GlDevice9::Reset(D3DPRESENT_PARAMETERS* pPresentationParameters) {
  if (!pPresentationParameters) return D3DERR_INVALIDCALL;
  // A reset is refused between BeginScene and EndScene.
  if (m_InScene) return D3DERR_INVALIDCALL;
  // Works on a copy, so, unlike Create, the caller's struct is never changed.
  D3DPRESENT_PARAMETERS p = *pPresentationParameters;
  if (p.EnableAutoDepthStencil && p.AutoDepthStencilFormat == D3DFMT_D24S8 && !IsStencilAvailable())
    return D3DERR_NOTAVAILABLE;
  // A zero size keeps the current back buffer's size, whereas Create takes the window's size.
  if (p.BackBufferWidth == 0 || p.BackBufferHeight == 0) {
    p.BackBufferWidth = m_Params.BackBufferWidth;
    p.BackBufferHeight = m_Params.BackBufferHeight;
  }
  // Made current before MakeBackBuffer, whose releases, creations and Clear all issue OpenGL
  // calls.
  SDL_GL_MakeCurrent(m_Window, m_Context);
  m_Params = p;
  m_ForcedLoss = false;
  // A reset device has its back buffer and automatic depth buffer as targets and every state
  // at its default; the managed textures survive.
  MakeBackBuffer();
  ResetState();
  return D3D_OK;
}

}  // namespace compat
