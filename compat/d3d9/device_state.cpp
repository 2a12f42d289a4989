// State setters and getters of the device, and the platform's default state. A setter stores
// the value and marks the OpenGL group it belongs to; nothing reaches OpenGL before a draw.
#include <cstring>

#include "compat/d3d9/gl_device.h"
#include "compat/d3d9/texture.h"

namespace compat {
namespace {

// Returns the bit pattern of a float as a DWORD, so that float-valued render states can be stored
// in the same DWORD arrays as the other states, as the FOGEND and POINTSIZE entries of the default
// table below do.
DWORD FromFloat(float f) {
  DWORD v;
  std::memcpy(&v, &f, 4);
  return v;
}

// One non-zero default: a render-state index and the value ResetState writes there after
// zero-filling the array.
struct StateDefault {
  DWORD state;
  DWORD value;
};

// Render states whose default is not 0. ZENABLE depends on the automatic depth buffer.
const StateDefault kRenderStateDefaults[] = {
    {D3DRS_FILLMODE, D3DFILL_SOLID},
    {D3DRS_SHADEMODE, D3DSHADE_GOURAUD},
    {D3DRS_ZWRITEENABLE, TRUE},
    {D3DRS_LASTPIXEL, TRUE},
    {D3DRS_SRCBLEND, D3DBLEND_ONE},
    {D3DRS_DESTBLEND, D3DBLEND_ZERO},
    {D3DRS_CULLMODE, D3DCULL_CCW},
    {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},
    {D3DRS_ALPHAFUNC, D3DCMP_ALWAYS},
    {D3DRS_FOGEND, FromFloat(1.0f)},
    {D3DRS_FOGDENSITY, FromFloat(1.0f)},
    {D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP},
    {D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP},
    {D3DRS_STENCILPASS, D3DSTENCILOP_KEEP},
    {D3DRS_STENCILFUNC, D3DCMP_ALWAYS},
    {D3DRS_STENCILMASK, 0xFFFFFFFF},
    {D3DRS_STENCILWRITEMASK, 0xFFFFFFFF},
    {D3DRS_TEXTUREFACTOR, 0xFFFFFFFF},
    {D3DRS_CLIPPING, TRUE},
    {D3DRS_LIGHTING, TRUE},
    {D3DRS_COLORVERTEX, TRUE},
    {D3DRS_LOCALVIEWER, TRUE},
    {D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1},
    {D3DRS_SPECULARMATERIALSOURCE, D3DMCS_COLOR2},
    {D3DRS_POINTSIZE, FromFloat(1.0f)},
    {D3DRS_POINTSIZE_MIN, FromFloat(1.0f)},
    {D3DRS_POINTSCALE_A, FromFloat(1.0f)},
    {D3DRS_MULTISAMPLEANTIALIAS, TRUE},
    {D3DRS_MULTISAMPLEMASK, 0xFFFFFFFF},
    {D3DRS_DEBUGMONITORTOKEN, 0xBAADCAFE},
    {D3DRS_POINTSIZE_MAX, FromFloat(64.0f)},
    {D3DRS_COLORWRITEENABLE, 0x0000000F},
    {D3DRS_BLENDOP, D3DBLENDOP_ADD},
    {D3DRS_POSITIONDEGREE, D3DDEGREE_CUBIC},
    {D3DRS_NORMALDEGREE, D3DDEGREE_LINEAR},
    {D3DRS_MINTESSELLATIONLEVEL, FromFloat(1.0f)},
    {D3DRS_MAXTESSELLATIONLEVEL, FromFloat(1.0f)},
    {D3DRS_ADAPTIVETESS_Z, FromFloat(1.0f)},
    {D3DRS_CCW_STENCILFAIL, D3DSTENCILOP_KEEP},
    {D3DRS_CCW_STENCILZFAIL, D3DSTENCILOP_KEEP},
    {D3DRS_CCW_STENCILPASS, D3DSTENCILOP_KEEP},
    {D3DRS_CCW_STENCILFUNC, D3DCMP_ALWAYS},
    {D3DRS_COLORWRITEENABLE1, 0x0000000F},
    {D3DRS_COLORWRITEENABLE2, 0x0000000F},
    {D3DRS_COLORWRITEENABLE3, 0x0000000F},
    {D3DRS_BLENDFACTOR, 0xFFFFFFFF},
    {D3DRS_SRCBLENDALPHA, D3DBLEND_ONE},
    {D3DRS_DESTBLENDALPHA, D3DBLEND_ZERO},
    {D3DRS_BLENDOPALPHA, D3DBLENDOP_ADD},
};

// Valid texture-stage types are 1 to 32 and sampler types 1 to 13; the setters and getters reject
// anything else before indexing the state arrays, so type 0 is always refused.
bool IsStageType(DWORD type) { return type >= 1 && type <= 32; }
bool IsSamplerType(DWORD type) { return type >= 1 && type <= 13; }

}  // namespace

// Rebuilds the default state in a fixed order: zero every render state, lay the non-zero defaults
// over the zeros, then set ZENABLE from the presentation parameters. Moving the table write before
// the fill would wipe it.
void GlDevice9::ResetState() {
  m_RenderStates.fill(0);
  for (const StateDefault& d : kRenderStateDefaults) m_RenderStates[d.state] = d.value;
  m_RenderStates[D3DRS_ZENABLE] = m_Params.EnableAutoDepthStencil ? D3DZB_TRUE : D3DZB_FALSE;

  // Only stage 0 is active by default: it modulates the texture with the current colour and takes
  // its alpha from the texture. Every other stage has both operations disabled, and each stage
  // reads the texture coordinate set with its own number.
  for (int s = 0; s < kStages; ++s) {
    auto& st = m_StageStates[s];
    st.fill(0);
    st[D3DTSS_COLOROP] = s == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
    st[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
    st[D3DTSS_COLORARG2] = D3DTA_CURRENT;
    st[D3DTSS_ALPHAOP] = s == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
    st[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
    st[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
    st[D3DTSS_TEXCOORDINDEX] = static_cast<DWORD>(s);
    st[D3DTSS_COLORARG0] = D3DTA_CURRENT;
    st[D3DTSS_ALPHAARG0] = D3DTA_CURRENT;
    st[D3DTSS_RESULTARG] = D3DTA_CURRENT;
  }
  // Every sampler wraps on all three axes, uses point filtering without mipmaps and has an
  // anisotropy of 1.
  for (auto& ss : m_SamplerStates) {
    ss.fill(0);
    ss[D3DSAMP_ADDRESSU] = D3DTADDRESS_WRAP;
    ss[D3DSAMP_ADDRESSV] = D3DTADDRESS_WRAP;
    ss[D3DSAMP_ADDRESSW] = D3DTADDRESS_WRAP;
    ss[D3DSAMP_MAGFILTER] = D3DTEXF_POINT;
    ss[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
    ss[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
    ss[D3DSAMP_MAXANISOTROPY] = 1;
    ss[D3DSAMP_DMAPOFFSET] = 256;
  }
  // With the map empty, GetTransform reports identity for every transform until one is set again.
  m_Transforms.clear();
  m_Material = D3DMATERIAL9{};
  m_Lights.clear();
  // Drops the reference taken by SetTexture for each bound texture, so reset leaves no texture
  // held.
  for (GlTexture9*& t : m_Textures) {
    if (t) t->Release();
    t = nullptr;
  }
  m_Fvf = 0;
  // Marks every group, so the next draw sends the whole default state to OpenGL.
  m_Dirty = kAll;
}

// States at or past the array size are refused. Setting a state to the value it already holds
// returns early and marks nothing. A state whose group is 0 is stored but marks nothing either.
HRESULT GlDevice9::SetRenderState(D3DRENDERSTATETYPE State, DWORD Value) {
  if (State >= m_RenderStates.size()) return D3DERR_INVALIDCALL;
  if (m_RenderStates[State] == Value) return D3D_OK;
  m_RenderStates[State] = Value;
  m_Dirty |= GroupOfRenderState(State);
  return D3D_OK;
}

// Reads the stored value; nothing is queried from OpenGL.
HRESULT GlDevice9::GetRenderState(D3DRENDERSTATETYPE State, DWORD* pValue) {
  if (!pValue || State >= m_RenderStates.size()) return D3DERR_INVALIDCALL;
  *pValue = m_RenderStates[State];
  return D3D_OK;
}

// Values for every stage are stored, but only a change on stage 0 marks the program for
// rebuilding. Other stages are kept only so the getter returns them.
HRESULT GlDevice9::SetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD Value) {
  if (Stage >= kStages || !IsStageType(Type)) return D3DERR_INVALIDCALL;
  if (m_StageStates[Stage][Type] == Value) return D3D_OK;
  m_StageStates[Stage][Type] = Value;
  if (Stage == 0) m_Dirty |= kProgram;
  return D3D_OK;
}

HRESULT GlDevice9::GetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD* pValue) {
  if (!pValue || Stage >= kStages || !IsStageType(Type)) return D3DERR_INVALIDCALL;
  *pValue = m_StageStates[Stage][Type];
  return D3D_OK;
}

// As with texture stages, only sampler 0 marks the sampler group; the others are stored and
// returned.
HRESULT GlDevice9::SetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD Value) {
  if (Sampler >= kSamplers || !IsSamplerType(Type)) return D3DERR_INVALIDCALL;
  if (m_SamplerStates[Sampler][Type] == Value) return D3D_OK;
  m_SamplerStates[Sampler][Type] = Value;
  if (Sampler == 0) m_Dirty |= kSampler;
  return D3D_OK;
}

HRESULT GlDevice9::GetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD* pValue) {
  if (!pValue || Sampler >= kSamplers || !IsSamplerType(Type)) return D3DERR_INVALIDCALL;
  *pValue = m_SamplerStates[Sampler][Type];
  return D3D_OK;
}

// Any state up to 511 is kept in the map; only world, view and projection mark the transform
// group. The matrix is not compared with the stored one, so setting the same matrix again still
// marks the group.
HRESULT GlDevice9::SetTransform(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix) {
  if (!pMatrix || State > 511) return D3DERR_INVALIDCALL;
  m_Transforms[State] = *pMatrix;
  if (State == D3DTS_WORLD || State == D3DTS_VIEW || State == D3DTS_PROJECTION) m_Dirty |= kTransform;
  return D3D_OK;
}

// A transform never set reads back as the identity: zero the matrix, then put 1 on its diagonal.
HRESULT GlDevice9::GetTransform(D3DTRANSFORMSTATETYPE State, D3DMATRIX* pMatrix) {
  if (!pMatrix || State > 511) return D3DERR_INVALIDCALL;
  auto it = m_Transforms.find(State);
  if (it != m_Transforms.end()) {
    *pMatrix = it->second;
  } else {
    *pMatrix = D3DMATRIX{};
    pMatrix->_11 = pMatrix->_22 = pMatrix->_33 = pMatrix->_44 = 1.0f;
  }
  return D3D_OK;
}

// The material is copied and the lighting group is marked without comparing it to the old one.
HRESULT GlDevice9::SetMaterial(const D3DMATERIAL9* pMaterial) {
  if (!pMaterial) return D3DERR_INVALIDCALL;
  m_Material = *pMaterial;
  m_Dirty |= kLighting;
  return D3D_OK;
}

HRESULT GlDevice9::GetMaterial(D3DMATERIAL9* pMaterial) {
  if (!pMaterial) return D3DERR_INVALIDCALL;
  *pMaterial = m_Material;
  return D3D_OK;
}

// operator[] creates a slot for an index not yet seen, so any index is accepted. Lights change
// both the lighting values and the program.
HRESULT GlDevice9::SetLight(DWORD Index, const D3DLIGHT9* pLight) {
  if (!pLight) return D3DERR_INVALIDCALL;
  m_Lights[Index].light = *pLight;
  m_Dirty |= kLighting | kProgram;
  return D3D_OK;
}

// A light never set or enabled is refused rather than reported with defaults.
HRESULT GlDevice9::GetLight(DWORD Index, D3DLIGHT9* pLight) {
  auto it = m_Lights.find(Index);
  if (!pLight || it == m_Lights.end()) return D3DERR_INVALIDCALL;
  *pLight = it->second.light;
  return D3D_OK;
}

// Enabling or disabling an index never set first creates it with the default light.
HRESULT GlDevice9::LightEnable(DWORD Index, BOOL Enable) {
  auto it = m_Lights.find(Index);
  if (it == m_Lights.end()) {
    // Enabling a light never set gives the platform's default: white, directional, along +z.
    LightSlot slot;
    slot.light.Type = D3DLIGHT_DIRECTIONAL;
    slot.light.Diffuse = {1, 1, 1, 0};
    slot.light.Direction = {0, 0, 1};
    it = m_Lights.emplace(Index, slot).first;
  }
  // Any non-zero BOOL counts as enabled.
  it->second.enabled = Enable != FALSE;
  m_Dirty |= kLighting | kProgram;
  return D3D_OK;
}

// Unknown indices fail, as in GetLight.
HRESULT GlDevice9::GetLightEnable(DWORD Index, BOOL* pEnable) {
  auto it = m_Lights.find(Index);
  if (!pEnable || it == m_Lights.end()) return D3DERR_INVALIDCALL;
  *pEnable = it->second.enabled ? TRUE : FALSE;
  return D3D_OK;
}

// Textures made by another implementation fail the dynamic_cast and are refused, while null
// unbinds the stage. Binding the texture already bound returns early and leaves reference counts
// unchanged. Otherwise the new reference is taken before the old one is released.
HRESULT GlDevice9::SetTexture(DWORD Stage, IDirect3DBaseTexture9* pTexture) {
  if (Stage >= kStages) return D3DERR_INVALIDCALL;
  GlTexture9* texture = nullptr;
  if (pTexture) {
    texture = dynamic_cast<GlTexture9*>(pTexture);
    if (!texture) return D3DERR_INVALIDCALL;
  }
  if (m_Textures[Stage] == texture) return D3D_OK;
  if (texture) texture->AddRef();
  if (m_Textures[Stage]) m_Textures[Stage]->Release();
  m_Textures[Stage] = texture;
  // Only stage 0 is drawn, so only its binding marks the texture and program groups.
  if (Stage == 0) m_Dirty |= kTexture | kProgram;
  return D3D_OK;
}

// Adds a reference to the texture returned, which the caller must release. An empty stage returns
// null with success.
HRESULT GlDevice9::GetTexture(DWORD Stage, IDirect3DBaseTexture9** ppTexture) {
  if (!ppTexture || Stage >= kStages) return D3DERR_INVALIDCALL;
  *ppTexture = m_Textures[Stage];
  if (*ppTexture) (*ppTexture)->AddRef();
  return D3D_OK;
}

// The program is marked only when the format actually changes.
HRESULT GlDevice9::SetFVF(DWORD FVF) {
  if (m_Fvf != FVF) m_Dirty |= kProgram;
  m_Fvf = FVF;
  return D3D_OK;
}

HRESULT GlDevice9::GetFVF(DWORD* pFVF) {
  if (!pFVF) return D3DERR_INVALIDCALL;
  *pFVF = m_Fvf;
  return D3D_OK;
}

// The viewport must be non-empty and lie inside the current render target. For example, with a
// 640-wide target, X 600 and Width 100 reach 700 and are refused. With no render target the target
// size is 0, so every viewport is refused.
HRESULT GlDevice9::SetViewport(const D3DVIEWPORT9* pViewport) {
  if (!pViewport || pViewport->Width == 0 || pViewport->Height == 0) return D3DERR_INVALIDCALL;
  if (pViewport->X + pViewport->Width > TargetWidth() || pViewport->Y + pViewport->Height > TargetHeight())
    return D3DERR_INVALIDCALL;
  m_Viewport = *pViewport;
  m_Dirty |= kViewport | kTransform;
  return D3D_OK;
}

HRESULT GlDevice9::GetViewport(D3DVIEWPORT9* pViewport) {
  if (!pViewport) return D3DERR_INVALIDCALL;
  *pViewport = m_Viewport;
  return D3D_OK;
}

// Maps a render state to the dirty group that a draw must reapply. The fog values go to the pixel
// group, while turning fog, alpha test or lighting on or off marks the program.
std::uint32_t GlDevice9::GroupOfRenderState(DWORD state) {
  switch (state) {
    case D3DRS_ALPHABLENDENABLE:
    case D3DRS_SRCBLEND:
    case D3DRS_DESTBLEND:
    case D3DRS_BLENDOP:
    case D3DRS_SEPARATEALPHABLENDENABLE:
    case D3DRS_SRCBLENDALPHA:
    case D3DRS_DESTBLENDALPHA:
    case D3DRS_BLENDOPALPHA:
    case D3DRS_BLENDFACTOR:
      return kBlend;
    case D3DRS_ZENABLE:
    case D3DRS_ZFUNC:
    case D3DRS_ZWRITEENABLE:
      return kDepth;
    case D3DRS_STENCILENABLE:
    case D3DRS_STENCILFAIL:
    case D3DRS_STENCILZFAIL:
    case D3DRS_STENCILPASS:
    case D3DRS_STENCILFUNC:
    case D3DRS_STENCILREF:
    case D3DRS_STENCILMASK:
    case D3DRS_STENCILWRITEMASK:
      return kStencil;
    case D3DRS_CULLMODE:
    case D3DRS_FILLMODE:
      return kRaster;
    case D3DRS_COLORWRITEENABLE:
      return kColorMask;
    case D3DRS_ALPHAREF:
    case D3DRS_FOGCOLOR:
    case D3DRS_FOGSTART:
    case D3DRS_FOGEND:
    case D3DRS_FOGDENSITY:
    case D3DRS_TEXTUREFACTOR:
      return kPixel;
    case D3DRS_AMBIENT:
      return kLighting;
    case D3DRS_ALPHATESTENABLE:
    case D3DRS_ALPHAFUNC:
    case D3DRS_FOGENABLE:
    case D3DRS_FOGTABLEMODE:
    case D3DRS_LIGHTING:
    case D3DRS_COLORVERTEX:
    case D3DRS_DIFFUSEMATERIALSOURCE:
    case D3DRS_AMBIENTMATERIALSOURCE:
    case D3DRS_EMISSIVEMATERIALSOURCE:
      return kProgram;
    default:
      return 0;  // stored and returned; not rendered
  }
}

}  // namespace compat
