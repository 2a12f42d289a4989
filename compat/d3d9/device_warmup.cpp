// Drawing every draw state of the state table once when the device is made, so that llvmpipe
// compiles its machine code for each then and not in a frame of the game. Each state is set
// through the device's own setters, as the game sets it, on a small scratch target with scratch
// textures of the same kinds, and drawn as a triangle that covers no pixel; the device is put
// back to its default state afterwards.
#include <chrono>
#include <vector>

#include "compat/d3d9/gl_device.h"
#include "compat/d3d9/surface.h"
#include "compat/d3d9/texture.h"

namespace compat {
namespace {

constexpr UINT kScratchSize = 8;

// Scratch textures by kind: [opaque][one level].
struct ScratchTextures {
  GlTexture9* kinds[2][2] = {};
  ~ScratchTextures() {
    for (auto& row : kinds)
      for (GlTexture9* t : row)
        if (t) t->Release();
  }
  GlTexture9* Get(IDirect3DDevice9* device, bool opaque, bool oneLevel) {
    GlTexture9*& t = kinds[opaque][oneLevel];
    if (!t) {
      t = GlTexture9::Create(device, kScratchSize, kScratchSize, oneLevel ? 1 : 0, 0,
                             opaque ? D3DFMT_X8R8G8B8 : D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    }
    return t;
  }
};

}  // namespace

void GlDevice9::WarmUp() {
  const std::vector<DrawStateKey>& table = KnownDrawStates();
  if (table.empty()) return;
  const auto start = std::chrono::steady_clock::now();

  GlTexture9* target = GlTexture9::Create(this, kScratchSize, kScratchSize, 1, D3DUSAGE_RENDERTARGET,
                                          D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT);
  IDirect3DSurface9* targetLevel = nullptr;
  target->GetSurfaceLevel(0, &targetLevel);
  IDirect3DSurface9* back = nullptr;
  GetRenderTarget(0, &back);
  // Depth buffers by the pipeline key's format number: none, D24S8, D16, D24X8.
  GlSurface9* depth[4] = {nullptr,
                          GlSurface9::CreateDepthStencil(this, kScratchSize, kScratchSize, D3DFMT_D24S8,
                                                         D3DMULTISAMPLE_NONE),
                          GlSurface9::CreateDepthStencil(this, kScratchSize, kScratchSize, D3DFMT_D16,
                                                         D3DMULTISAMPLE_NONE),
                          GlSurface9::CreateDepthStencil(this, kScratchSize, kScratchSize, D3DFMT_D24X8,
                                                         D3DMULTISAMPLE_NONE)};
  ScratchTextures textures;
  SetRenderTarget(0, targetLevel);
  // Three vertices at the origin of any format: a triangle that covers nothing.
  const std::vector<std::uint8_t> vertices(3 * 256, 0);

  for (const DrawStateKey& k : table) {
    PipelineState p;
    if (!UnpackPipelineKey(k.pipeline, &p)) continue;
    const UINT stride = DescribeFvf(p.fvf).stride;
    if (stride == 0) continue;
    SetDepthStencilSurface(depth[p.depthFormat]);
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
    SetTexture(0, p.sampled ? textures.Get(this, p.textureOpaque, p.textureOneLevel) : nullptr);
    if (p.sampled) {
      SetSamplerState(0, D3DSAMP_MINFILTER, p.minFilter);
      SetSamplerState(0, D3DSAMP_MAGFILTER, p.magFilter);
      SetSamplerState(0, D3DSAMP_MIPFILTER, p.mipFilter);
      SetSamplerState(0, D3DSAMP_ADDRESSU, p.addressU);
      SetSamplerState(0, D3DSAMP_ADDRESSV, p.addressV);
    }
    SetFVF(p.fvf);
    m_ForcedProgram = k.program;
    m_Dirty |= kProgram;
    if (SUCCEEDED(DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, vertices.data(), stride))) ++m_WarmStats.warmed;
  }
  m_ForcedProgram = 0;

  SetRenderTarget(0, back);
  SetDepthStencilSurface(m_AutoDepth);
  back->Release();
  targetLevel->Release();
  target->Release();
  for (GlSurface9* d : depth)
    if (d) d->Release();
  ResetState();
  for (const DrawStateKey& k : table) m_WarmStats.warmedExactly += m_DrawStates.count(k) ? 1 : 0;
  // The warm-up's own states are no news.
  m_DrawStates.clear();
  m_DrawStates.insert(table.begin(), table.end());
  m_WarmStats.newDrawStates = 0;
  m_WarmStats.warmMilliseconds +=
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace compat
