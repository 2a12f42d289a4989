// The device state cache: every listed state kind is read from the device once, each setter
// skips a value equal to the cached one, and after a reset everything is sent back.
#include <cstdio>
#include <cstring>

#include "framework/graphics/directx9.h"
#include "framework/graphics/safe_texture.h"

namespace {

// Every render-state type of the device, in ascending order (type numbers 7 to 209).
constexpr D3DRENDERSTATETYPE kRenderStates[] = {
    D3DRS_ZENABLE, D3DRS_FILLMODE, D3DRS_SHADEMODE, D3DRS_ZWRITEENABLE, D3DRS_ALPHATESTENABLE, D3DRS_LASTPIXEL,
    D3DRS_SRCBLEND, D3DRS_DESTBLEND, D3DRS_CULLMODE, D3DRS_ZFUNC, D3DRS_ALPHAREF, D3DRS_ALPHAFUNC,
    D3DRS_DITHERENABLE, D3DRS_ALPHABLENDENABLE, D3DRS_FOGENABLE, D3DRS_SPECULARENABLE, D3DRS_FOGCOLOR,
    D3DRS_FOGTABLEMODE, D3DRS_FOGSTART, D3DRS_FOGEND, D3DRS_FOGDENSITY, D3DRS_RANGEFOGENABLE, D3DRS_STENCILENABLE,
    D3DRS_STENCILFAIL, D3DRS_STENCILZFAIL, D3DRS_STENCILPASS, D3DRS_STENCILFUNC, D3DRS_STENCILREF,
    D3DRS_STENCILMASK, D3DRS_STENCILWRITEMASK, D3DRS_TEXTUREFACTOR, D3DRS_WRAP0, D3DRS_WRAP1, D3DRS_WRAP2,
    D3DRS_WRAP3, D3DRS_WRAP4, D3DRS_WRAP5, D3DRS_WRAP6, D3DRS_WRAP7, D3DRS_CLIPPING, D3DRS_LIGHTING, D3DRS_AMBIENT,
    D3DRS_FOGVERTEXMODE, D3DRS_COLORVERTEX, D3DRS_LOCALVIEWER, D3DRS_NORMALIZENORMALS, D3DRS_DIFFUSEMATERIALSOURCE,
    D3DRS_SPECULARMATERIALSOURCE, D3DRS_AMBIENTMATERIALSOURCE, D3DRS_EMISSIVEMATERIALSOURCE, D3DRS_VERTEXBLEND,
    D3DRS_CLIPPLANEENABLE, D3DRS_POINTSIZE, D3DRS_POINTSIZE_MIN, D3DRS_POINTSPRITEENABLE, D3DRS_POINTSCALEENABLE,
    D3DRS_POINTSCALE_A, D3DRS_POINTSCALE_B, D3DRS_POINTSCALE_C, D3DRS_MULTISAMPLEANTIALIAS, D3DRS_MULTISAMPLEMASK,
    D3DRS_PATCHEDGESTYLE, D3DRS_DEBUGMONITORTOKEN, D3DRS_POINTSIZE_MAX, D3DRS_INDEXEDVERTEXBLENDENABLE,
    D3DRS_COLORWRITEENABLE, D3DRS_TWEENFACTOR, D3DRS_BLENDOP, D3DRS_POSITIONDEGREE, D3DRS_NORMALDEGREE,
    D3DRS_SCISSORTESTENABLE, D3DRS_SLOPESCALEDEPTHBIAS, D3DRS_ANTIALIASEDLINEENABLE, D3DRS_MINTESSELLATIONLEVEL,
    D3DRS_MAXTESSELLATIONLEVEL, D3DRS_ADAPTIVETESS_X, D3DRS_ADAPTIVETESS_Y, D3DRS_ADAPTIVETESS_Z,
    D3DRS_ADAPTIVETESS_W, D3DRS_ENABLEADAPTIVETESSELLATION, D3DRS_TWOSIDEDSTENCILMODE, D3DRS_CCW_STENCILFAIL,
    D3DRS_CCW_STENCILZFAIL, D3DRS_CCW_STENCILPASS, D3DRS_CCW_STENCILFUNC, D3DRS_COLORWRITEENABLE1,
    D3DRS_COLORWRITEENABLE2, D3DRS_COLORWRITEENABLE3, D3DRS_BLENDFACTOR, D3DRS_SRGBWRITEENABLE, D3DRS_DEPTHBIAS,
    D3DRS_WRAP8, D3DRS_WRAP9, D3DRS_WRAP10, D3DRS_WRAP11, D3DRS_WRAP12, D3DRS_WRAP13, D3DRS_WRAP14, D3DRS_WRAP15,
    D3DRS_SEPARATEALPHABLENDENABLE, D3DRS_SRCBLENDALPHA, D3DRS_DESTBLENDALPHA, D3DRS_BLENDOPALPHA,
};
// Counts the list, so a type that is added or dropped must be matched here.
static_assert(sizeof kRenderStates / sizeof kRenderStates[0] == 103);

constexpr D3DTEXTURESTAGESTATETYPE kStageStates[] = {
    D3DTSS_COLOROP, D3DTSS_COLORARG1, D3DTSS_COLORARG2, D3DTSS_ALPHAOP, D3DTSS_ALPHAARG1, D3DTSS_ALPHAARG2,
    D3DTSS_BUMPENVMAT00, D3DTSS_BUMPENVMAT01, D3DTSS_BUMPENVMAT10, D3DTSS_BUMPENVMAT11, D3DTSS_TEXCOORDINDEX,
    D3DTSS_BUMPENVLSCALE, D3DTSS_BUMPENVLOFFSET, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTSS_COLORARG0, D3DTSS_ALPHAARG0,
    D3DTSS_RESULTARG, D3DTSS_CONSTANT,
};

constexpr D3DSAMPLERSTATETYPE kSamplerStates[] = {
    D3DSAMP_ADDRESSU, D3DSAMP_ADDRESSV, D3DSAMP_ADDRESSW, D3DSAMP_BORDERCOLOR, D3DSAMP_MAGFILTER,
    D3DSAMP_MINFILTER, D3DSAMP_MIPFILTER, D3DSAMP_MIPMAPLODBIAS, D3DSAMP_MAXMIPLEVEL, D3DSAMP_MAXANISOTROPY,
    D3DSAMP_SRGBTEXTURE, D3DSAMP_ELEMENTINDEX, D3DSAMP_DMAPOFFSET,
};

// World matrices beyond WORLD3 are not in the list, so SafeSetTransform refuses them.
constexpr D3DTRANSFORMSTATETYPE kTransforms[] = {
    D3DTS_VIEW, D3DTS_PROJECTION, D3DTS_TEXTURE0, D3DTS_TEXTURE1, D3DTS_TEXTURE2, D3DTS_TEXTURE3, D3DTS_TEXTURE4,
    D3DTS_TEXTURE5, D3DTS_TEXTURE6, D3DTS_TEXTURE7, D3DTS_WORLD, D3DTS_WORLD1, D3DTS_WORLD2, D3DTS_WORLD3,
};

// The usable flags are indexed by type number and set only for listed types; each setter refuses
// any other type.
BYTE g_UsableRenderState[MAX_RENDERSTATENUM];
BYTE g_UsableTextureStageState[MAX_TEXTURESTAGESTATENUM];
BYTE g_UsableSamplerState[MAX_SAMPLERSTATENUM];
BYTE g_UsableTransformState[MAX_TRANSFORMSTATENUM];
// These namespace-scope arrays start zeroed; InitSafeSetState overwrites the listed entries with
// the device's values.
DWORD g_RenderStateCache[MAX_RENDERSTATENUM];
DWORD g_TextureStageStateCache[MAX_TEXTURESTAGE][MAX_TEXTURESTAGESTATENUM];
DWORD g_SamplerStateCache[MAX_SAMPLER][MAX_SAMPLERSTATENUM];
D3DMATRIX g_TransformCache[MAX_TRANSFORMSTATENUM];
D3DMATERIAL9 g_MaterialCache;

// Formatted failure texts stay readable until the catcher has shown them.
thread_local char g_Message[1024];

// Returns the thread's one buffer, so the next Format on the same thread overwrites a text that
// has not yet been shown.
const char* Format(const char* format, int a) {
  std::snprintf(g_Message, sizeof g_Message, format, a);
  return g_Message;
}

const char* Format(const char* format, int a, int b) {
  std::snprintf(g_Message, sizeof g_Message, format, a, b);
  return g_Message;
}

}  // namespace

// Must run before any setter: until then every usable flag is zero and each setter throws. The
// flags are set before the device is read, so a failed read leaves the flags set but part of the
// cache unread.
void CDirectX9::InitSafeSetState() {
  std::memset(g_UsableRenderState, 0, sizeof g_UsableRenderState);
  for (D3DRENDERSTATETYPE t : kRenderStates) {
    if (t >= MAX_RENDERSTATENUM) throw "Failed CDirectX9::InitSafeSetState Over MAX_RENDERSTATENUM";
    g_UsableRenderState[t] = 1;
  }
  // Read in a second pass, after all the flags are set; one failed read throws and leaves the
  // later types unread.
  for (D3DRENDERSTATETYPE t : kRenderStates)
    if (FAILED(g_Device->GetRenderState(t, &g_RenderStateCache[t])))
      throw "Failed CDirectX9::InitSafeSetState GetRenderState";

  std::memset(g_UsableTextureStageState, 0, sizeof g_UsableTextureStageState);
  for (D3DTEXTURESTAGESTATETYPE t : kStageStates) g_UsableTextureStageState[t] = 1;
  // Every stage is read for every listed state, giving the cache one device value per stage and
  // type.
  for (DWORD stage = 0; stage < MAX_TEXTURESTAGE; ++stage)
    for (D3DTEXTURESTAGESTATETYPE t : kStageStates)
      if (FAILED(g_Device->GetTextureStageState(stage, t, &g_TextureStageStateCache[stage][t])))
        throw "Failed CDirectX9::InitSafeSetState GetTextureStageState";

  std::memset(g_UsableSamplerState, 0, sizeof g_UsableSamplerState);
  for (D3DSAMPLERSTATETYPE t : kSamplerStates) {
    if (t >= MAX_SAMPLERSTATENUM) throw "Failed CDirectX9::InitSafeSetState Over MAX_SAMPLERSTATENUM";
    g_UsableSamplerState[t] = 1;
  }
  for (DWORD sampler = 0; sampler < MAX_SAMPLER; ++sampler)
    for (D3DSAMPLERSTATETYPE t : kSamplerStates)
      if (FAILED(g_Device->GetSamplerState(sampler, t, &g_SamplerStateCache[sampler][t])))
        throw "Failed CDirectX9::InitSafeSetState GetSamplerState";

  std::memset(g_UsableTransformState, 0, sizeof g_UsableTransformState);
  for (D3DTRANSFORMSTATETYPE t : kTransforms) {
    if (t >= MAX_TRANSFORMSTATENUM) throw "Failed CDirectX9::InitSafeSetState Over MAX_TRANSFORMSTATENUM";
    g_UsableTransformState[t] = 1;
  }
  for (D3DTRANSFORMSTATETYPE t : kTransforms)
    if (FAILED(g_Device->GetTransform(t, &g_TransformCache[t])))
      throw "Failed CDirectX9::InitSafeSetState GetTransformState";

  // The material is not read back but set: white diffuse and ambient, black specular and emissive,
  // power 1, so the cache and the device agree from the start.
  g_MaterialCache = D3DMATERIAL9{{1, 1, 1, 1}, {1, 1, 1, 1}, {0, 0, 0, 0}, {0, 0, 0, 0}, 1.0f};
  if (FAILED(g_Device->SetMaterial(&g_MaterialCache))) throw "Failed CDirectX9::InitSafeSetState SetMaterial";
}

void CDirectX9::SafeSetRenderState(D3DRENDERSTATETYPE type, DWORD value) {
  if (type >= MAX_RENDERSTATENUM || !g_UsableRenderState[type])
    throw "Failed CDirectX9::SafeSetRenderState not UsableRenderState";
  // A value equal to the cached one returns without a device call: turning lighting off twice
  // sends it once.
  if (g_RenderStateCache[type] == value) return;
  if (FAILED(g_Device->SetRenderState(type, value)))
    throw Format("Failed CDirectX9::SafeSetRenderState SetRenderState[%d]", static_cast<int>(type));
  // The cache changes only after the device accepts the value, so a failed set leaves the previous
  // value cached and the next identical call tries again.
  g_RenderStateCache[type] = value;
}

// A stage beyond 7 or a sampler beyond 15 is refused with the not-usable message: the cache
// has no room for it.
void CDirectX9::SafeSetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
  if (stage >= MAX_TEXTURESTAGE || type >= MAX_TEXTURESTAGESTATENUM || !g_UsableTextureStageState[type])
    throw "Failed CDirectX9::SafeSetTextureStageState not UsableTextureStageState";
  // Cached per stage: the same state on stages 0 and 1 is compared separately.
  if (g_TextureStageStateCache[stage][type] == value) return;
  if (FAILED(g_Device->SetTextureStageState(stage, type, value)))
    throw Format("Failed CDirectX9::SafeSetTextureStageState SetTextureStageState[%d][%d]", static_cast<int>(stage),
                 static_cast<int>(type));
  g_TextureStageStateCache[stage][type] = value;
}

void CDirectX9::SafeSetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) {
  if (sampler >= MAX_SAMPLER || type >= MAX_SAMPLERSTATENUM || !g_UsableSamplerState[type])
    throw "Failed CDirectX9::SafeSetSamplerState not UsableSamplerState";
  if (g_SamplerStateCache[sampler][type] == value) return;
  // The error text gives sampler and type numbers, for example SetSamplerState[3][5] for sampler 3
  // and type 5.
  if (FAILED(g_Device->SetSamplerState(sampler, type, value)))
    throw Format("Failed CDirectX9::SafeSetSamplerState SetSamplerState[%d][%d]", static_cast<int>(sampler),
                 static_cast<int>(type));
  g_SamplerStateCache[sampler][type] = value;
}

void CDirectX9::SafeSetTransform(D3DTRANSFORMSTATETYPE type, const D3DMATRIX* matrix) {
  if (type >= MAX_TRANSFORMSTATENUM || !g_UsableTransformState[type])
    throw "Failed CDirectX9::SafeSetTransform not UsableTransformState";
  // Byte comparison: -0.0 and 0.0 differ.
  if (std::memcmp(&g_TransformCache[type], matrix, sizeof(D3DMATRIX)) == 0) return;
  if (FAILED(g_Device->SetTransform(type, matrix)))
    throw Format("Failed CDirectX9::SafeSetTransform SetTransform[%d]", static_cast<int>(type));
  // Copied only after success, as with the other states.
  std::memcpy(&g_TransformCache[type], matrix, sizeof(D3DMATRIX));
}

void CDirectX9::SafeSetMaterial(const D3DMATERIAL9* material) {
  const float* a = &material->Diffuse.r;
  const float* b = &g_MaterialCache.Diffuse.r;
  bool equal = true;
  // 17 floats: the four colours with four components each, then Power. Unlike the transform's byte
  // test, 0.0 and -0.0 count as equal here.
  for (int i = 0; i < 17 && equal; ++i) equal = a[i] == b[i];  // a NaN never compares equal
  if (equal) return;
  g_MaterialCache = *material;
  if (FAILED(g_Device->SetMaterial(&g_MaterialCache))) throw "Failed CDirectX9::SafeSetMaterial SetMaterial";
}

void CDirectX9::SafeSetTexture(DWORD stage, CD3DSafeTexture* texture) {
  if (stage >= MAX_TEXTURESTAGE) throw "Failed CDirectX9::SafeSetTexture SetTexture";
  // No texture, or a handle without an entry, unbinds the stage on the device every time, without
  // checking the slot first.
  if (!texture || !texture->entry) {
    if (FAILED(g_Device->SetTexture(stage, nullptr))) throw "Failed CDirectX9::SafeSetTexture SetTexture";
    // The slot is cleared only after the device accepts the unbind.
    g_BoundTextures[stage].entry = nullptr;
    return;
  }
  // The stage is recorded even when the bind is skipped, so that ReleaseTexture can clear this
  // slot later.
  texture->stage = static_cast<int>(stage);
  // Compared by entry, so two handles loaded from the same file share one binding, and the second
  // bind sends nothing.
  if (g_BoundTextures[stage].entry == texture->entry) return;
  if (FAILED(g_Device->SetTexture(stage, texture->entry->texture))) throw "Failed CDirectX9::SafeSetTexture SetTexture";
  // Recorded only after the device accepts, so a failed bind is tried again on the next call.
  g_BoundTextures[stage].entry = texture->entry;
}

// Sends every cached value whatever the device holds, as a reset needs; these are the values last
// set, which are the start-up values only for types never changed.
void CDirectX9::SafeRestoreRenderState() {
  for (D3DRENDERSTATETYPE t : kRenderStates)
    if (FAILED(g_Device->SetRenderState(t, g_RenderStateCache[t])))
      throw "Failed CDirectX9::SafeRestoreRenderState SetRenderState";
}

// Every stage and every listed type, in the same order as InitSafeSetState read them.
void CDirectX9::SafeRestoreTextureStageState() {
  for (DWORD stage = 0; stage < MAX_TEXTURESTAGE; ++stage)
    for (D3DTEXTURESTAGESTATETYPE t : kStageStates)
      if (FAILED(g_Device->SetTextureStageState(stage, t, g_TextureStageStateCache[stage][t])))
        throw "Failed CDirectX9::SafeRestoreTextureStageState SetTextureStageState";
}

void CDirectX9::SafeRestoreSamplerState() {
  for (DWORD sampler = 0; sampler < MAX_SAMPLER; ++sampler)
    for (D3DSAMPLERSTATETYPE t : kSamplerStates)
      if (FAILED(g_Device->SetSamplerState(sampler, t, g_SamplerStateCache[sampler][t])))
        throw "Failed CDirectX9::SafeRestoreSamplerState SetSamplerState";
}

void CDirectX9::SafeRestoreTransform() {
  for (D3DTRANSFORMSTATETYPE t : kTransforms)
    if (FAILED(g_Device->SetTransform(t, &g_TransformCache[t])))
      throw "Failed CDirectX9::SafeRestoreTransform SetTransform";
}

void CDirectX9::SafeRestoreMaterial() {
  if (FAILED(g_Device->SetMaterial(&g_MaterialCache))) throw "Failed CDirectX9::SafeRestoreMaterial SetMaterial";
}

// Each bound slot is looked up by name in the texture list and rebound to the entry found there.
void CDirectX9::SafeRestoreTexture() {
  for (DWORD stage = 0; stage < MAX_TEXTURESTAGE; ++stage) {
    // Slots hold entries, not handles; an empty slot unbinds its stage.
    TextureEntry* bound = g_BoundTextures[stage].entry;
    if (!bound) {
      if (FAILED(g_Device->SetTexture(stage, nullptr))) throw "Failed CDirectX9::SafeRestoreTexture SetTexture";
      continue;
    }
    TextureEntry* listed = nullptr;
    {
      std::lock_guard<std::mutex> guard(g_TextureListLock);
      // Searched under the list lock, since the stage loader may add entries at the same time.
      for (TextureEntry* e : g_TextureList)
        if (e->name == bound->name) {
          listed = e;
          break;
        }
    }
    // A name that is no longer listed leaves the slot as it was and sends nothing for that stage.
    if (!listed) continue;
    g_BoundTextures[stage].entry = listed;
    // The device gets the listed entry's texture, which is null for an entry whose texture was
    // released.
    if (FAILED(g_Device->SetTexture(stage, listed->texture))) throw "Failed CDirectX9::SafeRestoreTexture SetTexture";
  }
}

// Types past the array read as 0; an in-range type that was never listed reads the zero of static
// storage.
DWORD CDirectX9::GetCachedRenderState(D3DRENDERSTATETYPE type) {
  return type < MAX_RENDERSTATENUM ? g_RenderStateCache[type] : 0;
}

// A reference into the cache, so it reflects later SafeSetMaterial calls.
const D3DMATERIAL9& CDirectX9::GetCachedMaterial() { return g_MaterialCache; }
