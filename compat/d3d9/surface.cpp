// Texture-level views and depth-stencil buffers.
#include "compat/d3d9/surface.h"

#include "compat/d3d9/gl_garbage.h"
#include "compat/d3d9/test_hooks.h"
#include "compat/d3d9/texture.h"

namespace compat {

namespace {
// Number of depth-stencil surfaces alive now. The depth-stencil constructor raises it, and the
// destructor lowers it only for surfaces without a texture, so level views never change it.
std::atomic<int> g_LiveDepthStencils{0};
}  // namespace

// Reads the atomic counter. A count that grows over repeated device set-ups shows a depth-stencil
// surface that was never released.
int LiveDepthStencilCount() { return g_LiveDepthStencils; }

// A level view has no device, size or format of its own, and every query forwards to the texture.
// Its m_Refs is never used because AddRef and Release forward too. The texture owns this object
// through its surface list.
GlSurface9::GlSurface9(GlTexture9* texture, UINT level) : m_Texture(texture), m_Level(level) {}

GlSurface9::GlSurface9(IDirect3DDevice9* device, UINT width, UINT height, D3DFORMAT format,
                       D3DMULTISAMPLE_TYPE multiSample)
    : m_Device(device), m_Width(width), m_Height(height), m_Format(format), m_MultiSample(multiSample) {
  // Only this constructor counts. This pairs with the destructor, which uncounts only when
  // m_Texture is null.
  ++g_LiveDepthStencils;
}

GlSurface9* GlSurface9::CreateDepthStencil(IDirect3DDevice9* device, UINT width, UINT height, D3DFORMAT format,
                                           D3DMULTISAMPLE_TYPE multiSample) {
  // A zero width or height yields nullptr instead of a surface.
  if (width == 0 || height == 0) return nullptr;
  // Four depth formats are accepted and anything else, for example D3DFMT_A8R8G8B8, gives nullptr.
  // Of the four, only D24S8 reports HasStencil.
  if (format != D3DFMT_D24S8 && format != D3DFMT_D24X8 && format != D3DFMT_D16 && format != D3DFMT_D32)
    return nullptr;
  // Starts with one reference, from m_Refs's initialiser, which the caller owns.
  return new GlSurface9(device, width, height, format, multiSample);
}

GlSurface9::~GlSurface9() {
  // The renderbuffer is not deleted here. It goes to the deletion queue with the generation of the
  // context it was made in.
  QueueGlRenderbufferDelete(m_Renderbuffer, m_Generation);
  if (!m_Texture) --g_LiveDepthStencils;
}

HRESULT GlSurface9::QueryInterface(REFIID riid, void** ppvObject) {
  if (!ppvObject) return E_POINTER;
  if (riid == IID_IUnknown) {
    *ppvObject = static_cast<IUnknown*>(this);
    AddRef();
    return S_OK;
  }
  *ppvObject = nullptr;
  return E_NOINTERFACE;
}

// A level view returns the texture's new count. A surface taken from GetSurfaceLevel and later
// released therefore balances on the texture.
ULONG GlSurface9::AddRef() { return m_Texture ? m_Texture->AddRef() : ++m_Refs; }

ULONG GlSurface9::Release() {
  // A level view is never deleted here. It dies with the texture that owns it.
  if (m_Texture) return m_Texture->Release();
  ULONG left = --m_Refs;
  // Only a depth-stencil surface deletes itself, when its own count reaches zero.
  if (left == 0) delete this;
  return left;
}

HRESULT GlSurface9::GetDevice(IDirect3DDevice9** ppDevice) {
  if (m_Texture) return m_Texture->GetDevice(ppDevice);
  // A null out pointer, or a surface made without a device, is an invalid call.
  if (!ppDevice || !m_Device) return D3DERR_INVALIDCALL;
  *ppDevice = m_Device;
  // The caller receives its own reference to the device and must release it.
  m_Device->AddRef();
  return D3D_OK;
}

bool GlSurface9::StencilIsUniform(DWORD* value) const {
  // Mixed content has no single value that can be promised.
  if (m_Stencil == StencilContent::kMixed) return false;
  *value = m_Stencil == StencilContent::kUniform ? m_StencilValue : 0;
  // The undefined state also answers true, with value 0: nothing written since creation needs
  // keeping, so a fill with 0 is acceptable.
  return true;
}

void GlSurface9::NoteStencilCleared(DWORD value, bool wholeSurface) {
  if (wholeSurface) {
    // A whole-surface clear makes the stencil uniform, whatever it held before.
    m_Stencil = StencilContent::kUniform;
    m_StencilValue = value;
  } else if (m_Stencil != StencilContent::kUndefined && !(m_Stencil == StencilContent::kUniform && m_StencilValue == value)) {
    // A partial clear leaves undefined as it is, and keeps uniform only when it writes the same
    // value. For example, uniform 0 followed by a partial clear to 1 becomes mixed, until a
    // whole-surface clear restores uniform.
    m_Stencil = StencilContent::kMixed;
  }
}

// For a view, the level's size comes from the texture. A 256-wide texture at level 2 gives 64.
UINT GlSurface9::Width() const { return m_Texture ? m_Texture->Width(m_Level) : m_Width; }
UINT GlSurface9::Height() const { return m_Texture ? m_Texture->Height(m_Level) : m_Height; }

HRESULT GlSurface9::GetDesc(D3DSURFACE_DESC* pDesc) {
  if (!pDesc) return D3DERR_INVALIDCALL;
  // A level view is described by the texture, with its usage and pool.
  if (m_Texture) return m_Texture->GetLevelDesc(m_Level, pDesc);
  *pDesc = D3DSURFACE_DESC{m_Format, D3DRTYPE_SURFACE, D3DUSAGE_DEPTHSTENCIL, D3DPOOL_DEFAULT, m_MultiSample, 0,
                           m_Width, m_Height};
  return D3D_OK;
}

HRESULT GlSurface9::LockRect(D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) {
  if (!m_Texture) return D3DERR_INVALIDCALL;  // depth buffers are not lockable
  return m_Texture->LockRect(m_Level, pLockedRect, pRect, Flags);
}

HRESULT GlSurface9::UnlockRect() { return m_Texture ? m_Texture->UnlockRect(m_Level) : D3DERR_INVALIDCALL; }

GLuint GlSurface9::GlRenderbuffer() {
  // Level views render into their texture, so they have no renderbuffer; 0 tells the caller that.
  if (m_Texture) return 0;
  // The name is reused only while it belongs to the current context generation. Otherwise a fresh
  // renderbuffer is made for the current context.
  if (m_Renderbuffer && m_Generation == GlGeneration()) return m_Renderbuffer;
  glGenRenderbuffers(1, &m_Renderbuffer);
  m_Generation = GlGeneration();
  // glRenderbufferStorage acts on the bound renderbuffer, so this one stays bound when the
  // function returns.
  glBindRenderbuffer(GL_RENDERBUFFER, m_Renderbuffer);
  // D16, D32 and D24X8 get depth-only storage. D24S8, and any other format that reaches this
  // point, gets combined depth and stencil.
  GLenum internal = m_Format == D3DFMT_D16 ? GL_DEPTH_COMPONENT16
                    : m_Format == D3DFMT_D32 ? GL_DEPTH_COMPONENT32
                    : m_Format == D3DFMT_D24X8 ? GL_DEPTH_COMPONENT24
                                               : GL_DEPTH24_STENCIL8;
  glRenderbufferStorage(GL_RENDERBUFFER, internal, static_cast<GLsizei>(m_Width), static_cast<GLsizei>(m_Height));
  return m_Renderbuffer;
}

}  // namespace compat
