// Drawing every draw state of the state table once, so that llvmpipe compiles its machine code
// for each then and not in a frame of the game: the generated programs' states when the device
// is made, the effect passes' states when an effect is made. Each state is set through the
// device's own setters, as the game sets it, on a small scratch target with scratch textures of
// the same kinds, and drawn as a triangle that covers no pixel.
#include <chrono>
#include <vector>

#include "compat/d3d9/gl_device.h"
#include "compat/d3d9/surface.h"
#include "compat/d3d9/texture.h"

namespace compat {
namespace {

constexpr UINT kScratchSize = 8;

}  // namespace

// The scratch target, depth buffers by the pipeline key's format number (none, D24S8, D16,
// D24X8) and textures by kind ([opaque][one level]).
struct GlDevice9::WarmScratch {
  GlTexture9* target = nullptr;
  IDirect3DSurface9* targetLevel = nullptr;
  GlSurface9* depth[4] = {};
  GlTexture9* textures[2][2] = {};
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();

  GlTexture9* Texture(IDirect3DDevice9* device, bool opaque, bool oneLevel) {
    GlTexture9*& t = textures[opaque][oneLevel];
    if (!t) {
      t = GlTexture9::Create(device, kScratchSize, kScratchSize, oneLevel ? 1 : 0, 0,
                             opaque ? D3DFMT_X8R8G8B8 : D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    }
    return t;
  }
};

void GlDevice9::BeginWarming(WarmScratch& s) {
  m_Warming = true;
  s.target = GlTexture9::Create(this, kScratchSize, kScratchSize, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                D3DPOOL_DEFAULT);
  s.target->GetSurfaceLevel(0, &s.targetLevel);
  const D3DFORMAT formats[4] = {D3DFMT_UNKNOWN, D3DFMT_D24S8, D3DFMT_D16, D3DFMT_D24X8};
  for (int i = 1; i < 4; ++i)
    s.depth[i] = GlSurface9::CreateDepthStencil(this, kScratchSize, kScratchSize, formats[i], D3DMULTISAMPLE_NONE);
  SetRenderTarget(0, s.targetLevel);
}

void GlDevice9::SetWarmState(WarmScratch& s, const PipelineState& p) {
  SetDepthStencilSurface(s.depth[p.depthFormat]);
  SetRenderState(D3DRS_ALPHABLENDENABLE, p.blend);
  if (p.blend) {
    SetRenderState(D3DRS_SRCBLEND, p.srcBlend);
    SetRenderState(D3DRS_DESTBLEND, p.destBlend);
    SetRenderState(D3DRS_BLENDOP, p.blendOp);
  }
  SetRenderState(D3DRS_ZENABLE, p.depthTest);
  if (p.depthTest) SetRenderState(D3DRS_ZFUNC, p.depthFunc);
  SetRenderState(D3DRS_ZWRITEENABLE, p.depthWrite);
  SetRenderState(D3DRS_STENCILENABLE, p.stencil);
  if (p.stencil) {
    SetRenderState(D3DRS_STENCILFUNC, p.stencilFunc);
    SetRenderState(D3DRS_STENCILFAIL, p.stencilFail);
    SetRenderState(D3DRS_STENCILZFAIL, p.stencilZFail);
    SetRenderState(D3DRS_STENCILPASS, p.stencilPass);
  }
  SetRenderState(D3DRS_COLORWRITEENABLE, p.colorMask);
  SetRenderState(D3DRS_FILLMODE, p.fillMode);
  SetTexture(0, p.sampled ? s.Texture(this, p.textureOpaque, p.textureOneLevel) : nullptr);
  if (p.sampled) {
    SetSamplerState(0, D3DSAMP_MINFILTER, p.minFilter);
    SetSamplerState(0, D3DSAMP_MAGFILTER, p.magFilter);
    SetSamplerState(0, D3DSAMP_MIPFILTER, p.mipFilter);
    SetSamplerState(0, D3DSAMP_ADDRESSU, p.addressU);
    SetSamplerState(0, D3DSAMP_ADDRESSV, p.addressV);
  }
  SetFVF(p.fvf);
}

void GlDevice9::EndWarming(WarmScratch& s) {
  SetTexture(0, nullptr);
  SetDepthStencilSurface(nullptr);
  s.targetLevel->Release();
  s.target->Release();
  for (GlSurface9* d : s.depth)
    if (d) d->Release();
  for (auto& row : s.textures)
    for (GlTexture9* t : row)
      if (t) t->Release();
  m_Warming = false;
  m_WarmStats.warmMilliseconds +=
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - s.start).count();
}

void GlDevice9::WarmUp() {
  // The table holds the states as a device with a D24S8 buffer meets them; a device with a
  // buffer of another format meets them on its own format.
  std::vector<DrawStateKey> table = KnownDrawStates();
  if (table.empty()) return;
  if (m_Params.EnableAutoDepthStencil && m_Params.AutoDepthStencilFormat != D3DFMT_D24S8) {
    const DWORD own = DepthFormatNumber(m_Params.AutoDepthStencilFormat);
    for (DrawStateKey& k : table) k.pipeline = WithDepthFormat(k.pipeline, own);
  }
  IDirect3DSurface9* back = nullptr;
  GetRenderTarget(0, &back);
  WarmScratch scratch;
  BeginWarming(scratch);
  // Three vertices at the origin of any format: a triangle that covers nothing.
  const std::vector<std::uint8_t> vertices(3 * 256, 0);
  for (const DrawStateKey& k : table) {
    PipelineState p;
    if (!UnpackPipelineKey(k.pipeline, &p)) continue;
    const UINT stride = DescribeFvf(p.fvf).stride;
    if (stride == 0) continue;
    SetWarmState(scratch, p);
    m_ForcedProgram = k.program;
    m_Dirty |= kProgram;
    if (SUCCEEDED(DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, vertices.data(), stride))) ++m_WarmStats.warmed;
  }
  m_ForcedProgram = 0;
  EndWarming(scratch);
  SetRenderTarget(0, back);
  back->Release();
  SetDepthStencilSurface(m_AutoDepth);
  ResetState();
  for (const DrawStateKey& k : table) m_WarmStats.warmedExactly += m_DrawStates.count(k) ? 1 : 0;
  // The warm-up's own states are no news.
  m_DrawStates.clear();
  m_DrawStates.insert(table.begin(), table.end());
}

void GlDevice9::WarmEffectStates(const std::function<void(DWORD fvf)>& draw) {
  const std::vector<PipelineKey>& states = KnownEffectStates();
  if (states.empty()) return;
  // What the setters below change, to be put back: the game's state cache holds these values.
  const auto renderStates = m_RenderStates;
  const auto samplerStates = m_SamplerStates[0];
  const DWORD fvf = m_Fvf;
  const D3DVIEWPORT9 viewport = m_Viewport;
  IDirect3DBaseTexture9* texture = nullptr;
  IDirect3DSurface9* target = nullptr;
  IDirect3DSurface9* depth = nullptr;
  GetTexture(0, &texture);
  GetRenderTarget(0, &target);
  GetDepthStencilSurface(&depth);

  WarmScratch scratch;
  BeginWarming(scratch);
  for (PipelineKey key : states) {
    PipelineState p;
    if (!UnpackPipelineKey(key, &p) || DescribeFvf(p.fvf).stride == 0) continue;
    SetWarmState(scratch, p);
    draw(p.fvf);
    m_DrawStates.insert(DrawStateKey{kEffectPassProgram, key});
  }
  EndWarming(scratch);

  SetRenderTarget(0, target);
  SetDepthStencilSurface(depth);
  SetTexture(0, texture);
  for (IUnknown* held : {static_cast<IUnknown*>(texture), static_cast<IUnknown*>(target), static_cast<IUnknown*>(depth)})
    if (held) held->Release();
  m_RenderStates = renderStates;
  m_SamplerStates[0] = samplerStates;
  m_Fvf = fvf;
  m_Viewport = viewport;
  m_Dirty = kAll;
}

}  // namespace compat
