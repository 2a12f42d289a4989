// Textures: the texels of every level live on the CPU (32-bit, B, G, R, A in memory, top row
// first) and are uploaded on first use on the drawing thread, so that textures can be made and
// filled on any thread. Render targets live in OpenGL only and are drawn into through their
// level-0 surface; the back buffer is one of them.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include <epoxy/gl.h>

#include "compat/d3d9/d3d9_interfaces.h"

namespace compat {

class GlSurface9;

class GlTexture9 final : public IDirect3DTexture9 {
 public:
  // Levels 0 means a full chain down to 1×1. Returns nullptr for a zero size.
  static GlTexture9* Create(IDirect3DDevice9* device, UINT width, UINT height, UINT levels, DWORD usage,
                            D3DFORMAT format, D3DPOOL pool);
  ~GlTexture9() override;

  HRESULT QueryInterface(REFIID riid, void** ppvObject) override;
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT GetDevice(IDirect3DDevice9** ppDevice) override;
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
  DWORD GetLevelCount() override { return m_Levels; }
  HRESULT GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc) override;
  HRESULT GetSurfaceLevel(UINT Level, IDirect3DSurface9** ppSurfaceLevel) override;
  // Render targets are read back from OpenGL (drawing thread only).
  HRESULT LockRect(UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) override;
  HRESULT UnlockRect(UINT Level) override;

  // Drawing thread: the OpenGL texture, created or brought up to date first.
  GLuint GlName();
  bool IsRenderTarget() const { return (m_Usage & D3DUSAGE_RENDERTARGET) != 0; }
  // X8R8G8B8 and the like: alpha reads 1 whatever is stored.
  bool HasAlpha() const;
  UINT Width(UINT level = 0) const;
  UINT Height(UINT level = 0) const;
  D3DFORMAT Format() const { return m_Format; }

 private:
  GlTexture9(IDirect3DDevice9* device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
             D3DPOOL pool);

  std::atomic<ULONG> m_Refs{1};
  IDirect3DDevice9* m_Device;
  UINT m_Width, m_Height, m_Levels;
  DWORD m_Usage;
  D3DFORMAT m_Format;
  D3DPOOL m_Pool;
  std::mutex m_Lock;  // guards the texels and the dirty flag against the drawing thread
  std::vector<std::vector<std::uint8_t>> m_Texels;
  bool m_Dirty = true;
  GLuint m_Name = 0;
  std::uint64_t m_Generation = 0;  // of the context m_Name belongs to
  std::vector<std::unique_ptr<GlSurface9>> m_Surfaces;
};

}  // namespace compat
