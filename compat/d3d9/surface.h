// Surfaces: a view of one level of a texture (sharing the texture's reference count, as the
// platform's do), or a depth-stencil buffer of its own.
#pragma once

#include <atomic>
#include <cstdint>

#include <epoxy/gl.h>

#include "compat/d3d9/d3d9_interfaces.h"

namespace compat {

class GlTexture9;

class GlSurface9 final : public IDirect3DSurface9 {
 public:
  // A level of a texture; lives as long as the texture.
  GlSurface9(GlTexture9* texture, UINT level);
  // A depth-stencil buffer (D24S8, D24X8 or D16) with its own reference count.
  static GlSurface9* CreateDepthStencil(IDirect3DDevice9* device, UINT width, UINT height, D3DFORMAT format,
                                        D3DMULTISAMPLE_TYPE multiSample);
  ~GlSurface9() override;

  HRESULT QueryInterface(REFIID riid, void** ppvObject) override;
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT GetDevice(IDirect3DDevice9** ppDevice) override;
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_SURFACE; }
  HRESULT GetDesc(D3DSURFACE_DESC* pDesc) override;
  HRESULT LockRect(D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) override;
  HRESULT UnlockRect() override;

  GlTexture9* Texture() const { return m_Texture; }
  UINT Level() const { return m_Level; }
  bool IsDepthStencil() const { return m_Texture == nullptr; }
  bool HasStencil() const { return m_Format == D3DFMT_D24S8; }
  D3DFORMAT Format() const { return m_Format; }
  UINT Width() const;
  UINT Height() const;
  // Drawing thread: the renderbuffer of a depth-stencil surface, created on first use.
  GLuint GlRenderbuffer();

  // What the stencil holds as far as the device knows, so that a clear of depth alone can clear
  // the stencil too without changing it: clearing both is a plain fill for Mesa, clearing depth
  // alone has to keep every stencil byte. True, with the value, while the stencil holds one
  // value everywhere or has not been written since the surface was made.
  bool StencilIsUniform(DWORD* value) const;
  void NoteStencilCleared(DWORD value, bool wholeSurface);
  void NoteStencilWritten() { m_Stencil = StencilContent::kMixed; }

 private:
  GlSurface9(IDirect3DDevice9* device, UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample);

  GlTexture9* m_Texture = nullptr;
  UINT m_Level = 0;
  std::atomic<ULONG> m_Refs{1};
  IDirect3DDevice9* m_Device = nullptr;
  UINT m_Width = 0, m_Height = 0;
  D3DFORMAT m_Format = D3DFMT_UNKNOWN;
  D3DMULTISAMPLE_TYPE m_MultiSample = D3DMULTISAMPLE_NONE;
  GLuint m_Renderbuffer = 0;
  std::uint64_t m_Generation = 0;
  enum class StencilContent { kUndefined, kUniform, kMixed };
  StencilContent m_Stencil = StencilContent::kUndefined;
  DWORD m_StencilValue = 0;
};

}  // namespace compat
