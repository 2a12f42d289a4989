// Textures with their texels on the CPU, uploaded on first use.
#include "compat/d3d9/texture.h"

#include <algorithm>
#include <cstring>

#include "compat/d3d9/gl_garbage.h"
#include "compat/d3d9/surface.h"
#include "compat/d3d9/test_hooks.h"

namespace compat {

namespace {
// Textures alive now, render targets and the back buffer included. The constructor raises the
// count and the destructor lowers it.
std::atomic<int> g_LiveTextures{0};
}  // namespace

int LiveTextureCount() { return g_LiveTextures; }

GlTexture9* GlTexture9::Create(IDirect3DDevice9* device, UINT width, UINT height, UINT levels, DWORD usage,
                               D3DFORMAT format, D3DPOOL pool) {
  // A width or height outside 1..16384 yields nullptr.
  if (width == 0 || height == 0 || width > 16384 || height > 16384) return nullptr;
  UINT full = 1;
  // Counts the levels down to 1×1 by halving the larger side. For 256×64, s runs 256, 128, …, 2,
  // giving full = 9.
  for (UINT s = std::max(width, height); s > 1; s >>= 1) ++full;
  // Zero levels, or more than the full chain, becomes the full chain; for example, 12 levels on a
  // 256×64 texture becomes 9.
  if (levels == 0 || levels > full) levels = full;
  // Render targets have one level: drawing fills only level 0.
  if (usage & D3DUSAGE_RENDERTARGET) levels = 1;
  return new GlTexture9(device, width, height, levels, usage, format, pool);
}

GlTexture9::GlTexture9(IDirect3DDevice9* device, UINT width, UINT height, UINT levels, DWORD usage,
                       D3DFORMAT format, D3DPOOL pool)
    : m_Device(device), m_Width(width), m_Height(height), m_Levels(levels), m_Usage(usage), m_Format(format),
      m_Pool(pool) {
  ++g_LiveTextures;
  // One texel buffer per level. A render target's buffers start empty because its pixels live in
  // OpenGL until LockRect reads them back.
  m_Texels.resize(levels);
  if (!IsRenderTarget()) {
    // Four zeroed bytes per texel at each level's size.
    for (UINT l = 0; l < levels; ++l) m_Texels[l].assign(std::size_t(Width(l)) * Height(l) * 4, 0);
  }
  // Every level's surface is made now, so GetSurfaceLevel returns pointers that stay valid, and
  // all of them die with the texture.
  for (UINT l = 0; l < levels; ++l) m_Surfaces.push_back(std::make_unique<GlSurface9>(this, l));
}

GlTexture9::~GlTexture9() {
  // Deletion is deferred to the queue, tagged with the generation of the context the name belongs
  // to.
  QueueGlTextureDelete(m_Name, m_Generation);
  --g_LiveTextures;
}

HRESULT GlTexture9::QueryInterface(REFIID riid, void** ppvObject) {
  if (!ppvObject) return E_POINTER;
  if (riid == IID_IUnknown) {
    *ppvObject = static_cast<IUnknown*>(this);
    AddRef();
    return S_OK;
  }
  *ppvObject = nullptr;
  return E_NOINTERFACE;
}

// The count includes references taken through the level surfaces, whose AddRef forwards here.
ULONG GlTexture9::AddRef() { return ++m_Refs; }

ULONG GlTexture9::Release() {
  ULONG left = --m_Refs;
  // Deleting the texture also destroys its level surfaces.
  if (left == 0) delete this;
  return left;
}

HRESULT GlTexture9::GetDevice(IDirect3DDevice9** ppDevice) {
  if (!ppDevice) return D3DERR_INVALIDCALL;
  *ppDevice = m_Device;
  if (m_Device) m_Device->AddRef();
  // With no device, *ppDevice is set to null and the call reports failure.
  return m_Device ? D3D_OK : D3DERR_INVALIDCALL;
}

// Halves per level and never goes below 1. Width 100 gives 12 at level 3 and 1 at level 8.
UINT GlTexture9::Width(UINT level) const { return std::max(1u, m_Width >> level); }
UINT GlTexture9::Height(UINT level) const { return std::max(1u, m_Height >> level); }

bool GlTexture9::HasAlpha() const {
  // For other formats, alpha is forced to 1 on upload by the swizzle in GlName, and on readback by
  // the 0xFF fill in LockRect.
  return m_Format == D3DFMT_A8R8G8B8 || m_Format == D3DFMT_A8B8G8R8 || m_Format == D3DFMT_A1R5G5B5 ||
         m_Format == D3DFMT_A4R4G4B4;
}

HRESULT GlTexture9::GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc) {
  if (!pDesc || Level >= m_Levels) return D3DERR_INVALIDCALL;
  *pDesc = D3DSURFACE_DESC{m_Format, D3DRTYPE_SURFACE, m_Usage, m_Pool, D3DMULTISAMPLE_NONE, 0, Width(Level),
                           Height(Level)};
  return D3D_OK;
}

HRESULT GlTexture9::GetSurfaceLevel(UINT Level, IDirect3DSurface9** ppSurfaceLevel) {
  if (!ppSurfaceLevel || Level >= m_Levels) return D3DERR_INVALIDCALL;
  // The returned surface shares this count, so the caller's Release of the surface balances this
  // AddRef.
  AddRef();
  *ppSurfaceLevel = m_Surfaces[Level].get();
  return D3D_OK;
}

HRESULT GlTexture9::LockRect(UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) {
  if (!pLockedRect || Level >= m_Levels) return D3DERR_INVALIDCALL;
  std::lock_guard<std::mutex> guard(m_Lock);
  std::vector<std::uint8_t>& texels = m_Texels[Level];
  if (IsRenderTarget()) {
    // Read the picture back; needs the drawing thread's context.
    texels.assign(std::size_t(Width(Level)) * Height(Level) * 4, 0);
    // Reads back only if the GL texture exists in the current generation; otherwise the zeros
    // stay.
    if (m_Name && m_Generation == GlGeneration()) {
      GLint previous = 0;
      // The caller's 2D binding is saved and restored, so the readback leaves texture state
      // unchanged.
      glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
      glBindTexture(GL_TEXTURE_2D, m_Name);
      // Rows are written tightly, matching the Width × 4 pitch given to the caller.
      glPixelStorei(GL_PACK_ALIGNMENT, 1);
      glGetTexImage(GL_TEXTURE_2D, static_cast<GLint>(Level), GL_BGRA, GL_UNSIGNED_BYTE, texels.data());
      glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
    }
    // Sets byte 3 of each B, G, R, A texel, so formats without alpha read as opaque.
    if (!HasAlpha())
      for (std::size_t i = 3; i < texels.size(); i += 4) texels[i] = 0xFF;
  }
  INT pitch = static_cast<INT>(Width(Level) * 4);
  std::uint8_t* bits = texels.data();
  // Moves to the rectangle's first texel. For top 2, left 3 and width 64 (pitch 256), the offset
  // is 2·256 + 3·4 = 524.
  if (pRect) bits += std::size_t(pRect->top) * pitch + std::size_t(pRect->left) * 4;
  pLockedRect->Pitch = pitch;
  pLockedRect->pBits = bits;
  // A writing lock marks the texture dirty, so GlName uploads again. Render targets are never
  // marked, because their content lives in OpenGL.
  if (!(Flags & D3DLOCK_READONLY) && !IsRenderTarget()) m_Dirty = true;
  return D3D_OK;
}

// Upload happens lazily in GlName, so unlocking only checks the level.
HRESULT GlTexture9::UnlockRect(UINT Level) { return Level < m_Levels ? D3D_OK : D3DERR_INVALIDCALL; }

GLuint GlTexture9::GlName() {
  std::lock_guard<std::mutex> guard(m_Lock);
  // The name belongs to an earlier context. It is dropped, and the CPU texels are uploaded into a
  // new one.
  if (m_Name && m_Generation != GlGeneration()) {
    // Made for an earlier device: upload again into this one.
    m_Name = 0;
    m_Dirty = true;
  }
  // Up to date in this context: nothing to upload.
  if (m_Name && !m_Dirty) return m_Name;
  bool created = false;
  if (!m_Name) {
    glGenTextures(1, &m_Name);
    m_Generation = GlGeneration();
    created = true;
  }
  glBindTexture(GL_TEXTURE_2D, m_Name);
  if (created) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    // The base and max level match the level count, so a partial chain counts as complete and
    // samples with mipmaps.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(m_Levels - 1));
    // Alpha reads 1 for formats without alpha, whatever bytes are stored.
    if (!HasAlpha()) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_ONE);
  }
  // Tight rows with no row stride, matching the CPU buffers' layout.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  // The unsized internal format lets Mesa store the texels as they come, B, G, R, A: uploads are
  // plain copies, and Present's blit of the back buffer into the window (the same layout) is a
  // copy instead of a drawn quad.
  if (IsRenderTarget()) {
    // Storage is allocated once, without data. Later calls keep what was drawn into it.
    if (created)
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, static_cast<GLsizei>(m_Width), static_cast<GLsizei>(m_Height), 0,
                   GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
  } else {
    // Every level is re-uploaded whenever the texture is dirty, even if only one level was locked.
    for (UINT l = 0; l < m_Levels; ++l)
      glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(l), GL_RGBA, static_cast<GLsizei>(Width(l)),
                   static_cast<GLsizei>(Height(l)), 0, GL_BGRA, GL_UNSIGNED_BYTE, m_Texels[l].data());
  }
  // Cleared after the upload, under the lock, so a LockRect on another thread cannot mark the
  // texture dirty halfway through.
  m_Dirty = false;
  return m_Name;
}

}  // namespace compat
