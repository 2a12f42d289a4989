// Render targets, depth-stencil surfaces, resources, Clear, scenes and Present.
#include <algorithm>

#include "compat/d3d9/gl_device.h"
#include "compat/d3d9/gl_garbage.h"
#include "compat/d3d9/surface.h"
#include "compat/d3d9/test_hooks.h"
#include "compat/d3d9/texture.h"

namespace compat {

// A device with no render target reports a size of 0 by 0.
UINT GlDevice9::TargetWidth() const { return m_RenderTarget ? m_RenderTarget->Width() : 0; }
UINT GlDevice9::TargetHeight() const { return m_RenderTarget ? m_RenderTarget->Height() : 0; }

// Covers the whole target with depth range 0 to 1. Like SetViewport, it marks the transform group
// as well as the viewport group.
void GlDevice9::SetFullViewport() {
  m_Viewport = D3DVIEWPORT9{0, 0, TargetWidth(), TargetHeight(), 0.0f, 1.0f};
  m_Dirty |= kViewport | kTransform;
}

// The output is nulled before any check, so every failure leaves null. Render-target textures are
// accepted only in the default pool.
HRESULT GlDevice9::CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                 IDirect3DTexture9** ppTexture, HANDLE* /*pSharedHandle*/) {
  if (!ppTexture) return D3DERR_INVALIDCALL;
  *ppTexture = nullptr;
  if ((Usage & D3DUSAGE_RENDERTARGET) && Pool != D3DPOOL_DEFAULT) return D3DERR_INVALIDCALL;
  GlTexture9* texture = GlTexture9::Create(this, Width, Height, Levels, Usage, Format, Pool);
  if (!texture) return D3DERR_INVALIDCALL;
  *ppTexture = texture;
  return D3D_OK;
}

// D24S8 is refused when no stencil is available, the same answer CheckDeviceFormat gives.
HRESULT GlDevice9::CreateDepthStencilSurface(UINT Width, UINT Height, D3DFORMAT Format,
                                             D3DMULTISAMPLE_TYPE MultiSample, DWORD /*MultisampleQuality*/,
                                             BOOL /*Discard*/, IDirect3DSurface9** ppSurface,
                                             HANDLE* /*pSharedHandle*/) {
  if (!ppSurface) return D3DERR_INVALIDCALL;
  *ppSurface = nullptr;
  if (Format == D3DFMT_D24S8 && !IsStencilAvailable()) return D3DERR_NOTAVAILABLE;
  GlSurface9* surface = GlSurface9::CreateDepthStencil(this, Width, Height, Format, MultiSample);
  if (!surface) return D3DERR_INVALIDCALL;
  *ppSurface = surface;
  return D3D_OK;
}

// Only slot 0 exists, and null cannot be set there. The surface must be a colour level of a
// render-target texture. A new target resets the viewport to cover the whole target.
HRESULT GlDevice9::SetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9* pRenderTarget) {
  if (RenderTargetIndex != 0 || !pRenderTarget) return D3DERR_INVALIDCALL;
  auto* surface = dynamic_cast<GlSurface9*>(pRenderTarget);
  if (!surface || surface->IsDepthStencil() || !surface->Texture()->IsRenderTarget()) return D3DERR_INVALIDCALL;
  surface->AddRef();
  if (m_RenderTarget) m_RenderTarget->Release();
  m_RenderTarget = surface;
  SetFullViewport();
  m_Dirty |= kTarget | kColorMask;
  return D3D_OK;
}

// Another index returns not-found with a null output. Slot 0 returns the target with an added
// reference.
HRESULT GlDevice9::GetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9** ppRenderTarget) {
  if (!ppRenderTarget) return D3DERR_INVALIDCALL;
  *ppRenderTarget = nullptr;
  if (RenderTargetIndex != 0) return D3DERR_NOTFOUND;
  m_RenderTarget->AddRef();
  *ppRenderTarget = m_RenderTarget;
  return D3D_OK;
}

// Null unbinds the depth buffer. A non-null surface must be a depth-stencil surface, and it is
// referenced before the old one is released.
HRESULT GlDevice9::SetDepthStencilSurface(IDirect3DSurface9* pNewZStencil) {
  GlSurface9* surface = nullptr;
  if (pNewZStencil) {
    surface = dynamic_cast<GlSurface9*>(pNewZStencil);
    if (!surface || !surface->IsDepthStencil()) return D3DERR_INVALIDCALL;
    surface->AddRef();
  }
  if (m_DepthStencil) m_DepthStencil->Release();
  m_DepthStencil = surface;
  m_Dirty |= kTarget | kDepth | kStencil;
  return D3D_OK;
}

// With nothing bound, the output is null and the result is not-found.
HRESULT GlDevice9::GetDepthStencilSurface(IDirect3DSurface9** ppZStencilSurface) {
  if (!ppZStencilSurface) return D3DERR_INVALIDCALL;
  *ppZStencilSurface = m_DepthStencil;
  if (!m_DepthStencil) return D3DERR_NOTFOUND;
  m_DepthStencil->AddRef();
  return D3D_OK;
}

// Only back buffer 0 of swap chain 0 exists; the surface comes from level 0 of the back-buffer
// texture.
HRESULT GlDevice9::GetBackBuffer(UINT iSwapChain, UINT iBackBuffer, D3DBACKBUFFER_TYPE /*Type*/,
                                 IDirect3DSurface9** ppBackBuffer) {
  if (!ppBackBuffer) return D3DERR_INVALIDCALL;
  *ppBackBuffer = nullptr;
  if (iSwapChain != 0 || iBackBuffer != 0) return D3DERR_INVALIDCALL;
  return m_BackBuffer->GetSurfaceLevel(0, ppBackBuffer);
}

// Scenes cannot nest: a second BeginScene fails until EndScene is called.
HRESULT GlDevice9::BeginScene() {
  if (m_InScene) return D3DERR_INVALIDCALL;
  m_InScene = true;
  m_SceneStart = std::chrono::steady_clock::now();
  return D3D_OK;
}

// The time spent inside each scene is added to the frame statistics.
HRESULT GlDevice9::EndScene() {
  if (!m_InScene) return D3DERR_INVALIDCALL;
  m_InScene = false;
  m_FrameTimes.sceneMilliseconds +=
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - m_SceneStart).count();
  return D3D_OK;
}

// Depth or stencil flags need a bound depth buffer, and stencil also needs a format with stencil.
// A non-zero count needs rectangles.
HRESULT GlDevice9::Clear(DWORD Count, const D3DRECT* pRects, DWORD Flags, D3DCOLOR Color, float Z, DWORD Stencil) {
  if ((Flags & D3DCLEAR_ZBUFFER) && !m_DepthStencil) return D3DERR_INVALIDCALL;
  if ((Flags & D3DCLEAR_STENCIL) && (!m_DepthStencil || !m_DepthStencil->HasStencil())) return D3DERR_INVALIDCALL;
  if (Count > 0 && !pRects) return D3DERR_INVALIDCALL;
  CollectGlGarbage();
  // A pending target change is applied first, so the clear hits the current target rather than the
  // previous one.
  if (m_Dirty & kTarget) {
    ApplyTarget();
    m_Dirty &= ~kTarget;
  }
  GLbitfield bits = 0;
  if (Flags & D3DCLEAR_TARGET) {
    bool alpha = m_RenderTarget->Texture()->HasAlpha();
    // Unpacks the ARGB colour bytes. For example, 0x80FF0000 gives red 1, green 0, blue 0 and
    // alpha 128/255, about 0.502; a target without alpha gets alpha 1.
    glClearColor(((Color >> 16) & 0xFF) / 255.0f, ((Color >> 8) & 0xFF) / 255.0f, (Color & 0xFF) / 255.0f,
                 alpha ? ((Color >> 24) & 0xFF) / 255.0f : 1.0f);
    bits |= GL_COLOR_BUFFER_BIT;
  }
  if (Flags & D3DCLEAR_ZBUFFER) {
    // Depth values outside 0 to 1 are clamped.
    glClearDepth(std::clamp(Z, 0.0f, 1.0f));
    bits |= GL_DEPTH_BUFFER_BIT;
  }
  // A stencil known to hold one value everywhere is cleared to that value with the depth.
  DWORD stencil = Stencil & 0xFF;
  // StencilIsUniform both decides this case and writes the uniform value into the stencil
  // variable, so that value is what gets cleared.
  const bool stencilToo = (Flags & D3DCLEAR_ZBUFFER) && !(Flags & D3DCLEAR_STENCIL) && m_DepthStencil->HasStencil() &&
                          m_DepthStencil->StencilIsUniform(&stencil);
  if ((Flags & D3DCLEAR_STENCIL) || stencilToo) {
    glClearStencil(static_cast<GLint>(stencil));
    bits |= GL_STENCIL_BUFFER_BIT;
    // The clear counts as covering the whole stencil only when there are no rectangles and the
    // viewport starts at the origin and spans the surface.
    const bool whole = Count == 0 && m_Viewport.X == 0 && m_Viewport.Y == 0 &&
                       m_Viewport.Width >= m_DepthStencil->Width() && m_Viewport.Height >= m_DepthStencil->Height();
    m_DepthStencil->NoteStencilCleared(stencil, whole);
  }
  if (!bits) return D3D_OK;
  // Clear writes whatever the write masks say; the masks are put back by the next draw.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glStencilMask(0xFF);
  m_Dirty |= kColorMask | kDepth | kStencil;
  glEnable(GL_SCISSOR_TEST);
  const D3DVIEWPORT9& v = m_Viewport;
  // Each rectangle is cut to the viewport and cleared through the scissor. For example, in a 640
  // by 480 viewport, the rectangle (600,400)-(700,500) clears a 40 by 40 area, and a rectangle
  // wholly outside is skipped.
  auto clearRect = [&](LONG x1, LONG y1, LONG x2, LONG y2) {
    x1 = std::max<LONG>(x1, static_cast<LONG>(v.X));
    y1 = std::max<LONG>(y1, static_cast<LONG>(v.Y));
    x2 = std::min<LONG>(x2, static_cast<LONG>(v.X + v.Width));
    y2 = std::min<LONG>(y2, static_cast<LONG>(v.Y + v.Height));
    if (x2 <= x1 || y2 <= y1) return;
    glScissor(x1, y1, x2 - x1, y2 - y1);
    glClear(bits);
  };
  if (Count == 0) {
    clearRect(static_cast<LONG>(v.X), static_cast<LONG>(v.Y), static_cast<LONG>(v.X + v.Width),
              static_cast<LONG>(v.Y + v.Height));
  } else {
    for (DWORD i = 0; i < Count; ++i) clearRect(pRects[i].x1, pRects[i].y1, pRects[i].x2, pRects[i].y2);
  }
  // The scissor is turned off again so it does not limit later operations.
  glDisable(GL_SCISSOR_TEST);
  return D3D_OK;
}

// The source, destination, window override and dirty-region arguments are ignored; the whole back
// buffer is always shown.
HRESULT GlDevice9::Present(const RECT* /*pSourceRect*/, const RECT* /*pDestRect*/, HWND /*hDestWindowOverride*/,
                           const void* /*pDirtyRegion*/) {
  const auto start = std::chrono::steady_clock::now();
  CollectGlGarbage();
  const GLuint source = m_BackBuffer->GlName();
  int dw = 0, dh = 0;
  SDL_GL_GetDrawableSize(m_Window, &dw, &dh);
  const int w = static_cast<int>(m_BackBuffer->Width()), h = static_cast<int>(m_BackBuffer->Height());
  // Fill the window keeping the picture's proportions (black bars in full screen).
  double scale = std::min(static_cast<double>(dw) / w, static_cast<double>(dh) / h);
  // A zero-sized drawable, such as a minimised window, would give scale 0; 1 is used instead.
  if (scale <= 0) scale = 1;
  const int sw = static_cast<int>(w * scale + 0.5), sh = static_cast<int>(h * scale + 0.5);
  const int x0 = (dw - sw) / 2, y0 = (dh - sh) / 2;
  const bool bars = sw != dw || sh != dh;
  // Nearest filtering is used only at 1:1 size; any scaling is filtered linearly.
  const GLenum filter = (sw == w && sh == h) ? GL_NEAREST : GL_LINEAR;
  // Clearing the bars needs every colour channel writable, so the colour mask is opened and marked
  // for the next draw to put back.
  if (bars) {
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    m_Dirty |= kColorMask;
  }
  // The image is top row first; the window's first row is its bottom. Unscaled, Mesa copies the
  // rows as they are (the window is stored top row first too) instead of drawing a quad.
  if (m_DirectStateAccess) {
    // Named objects leave the drawing target bound: Mesa need not switch framebuffers twice.
    if (m_PresentSource != source) {
      // The texture is attached again only when the back buffer's GL object differs from the one
      // attached last.
      glNamedFramebufferTexture(m_ReadFramebuffer, GL_COLOR_ATTACHMENT0, source, 0);
      m_PresentSource = source;
    }
    if (bars) {
      const GLfloat black[4] = {0, 0, 0, 1};
      glClearNamedFramebufferfv(0, GL_COLOR, 0, black);
    }
    // Destination y runs from y0 + sh down to y0, so the blit flips the image vertically.
    glBlitNamedFramebuffer(m_ReadFramebuffer, 0, 0, 0, w, h, x0, y0 + sh, x0 + sw, y0, GL_COLOR_BUFFER_BIT, filter);
    SDL_GL_SwapWindow(m_Window);
  } else {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_ReadFramebuffer);
    if (m_PresentSource != source) {
      glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, source, 0);
      m_PresentSource = source;
    }
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    if (bars) {
      glClearColor(0, 0, 0, 1);
      glClear(GL_COLOR_BUFFER_BIT);
    }
    glBlitFramebuffer(0, 0, w, h, x0, y0 + sh, x0 + sw, y0, GL_COLOR_BUFFER_BIT, filter);
    SDL_GL_SwapWindow(m_Window);
    // The drawing target's framebuffer is bound again as it was, attachments untouched.
    glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
  }
  // The time spent presenting, including the swap, is added to the frame statistics.
  m_FrameTimes.presentMilliseconds +=
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  return D3D_OK;
}

}  // namespace compat
