// The programs generated per fixed-function state against the all-in-one reference program:
// every scene is drawn both ways and must give the same pixels. The scenes cover what the game
// draws (pre-transformed and lit geometry, each texture operation and argument, the alpha test,
// fog, vertex colours, several kinds of light) and the stencil and blend cases of the pixel tests.
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "compat/d3d9/device_fixture.h"
#include "compat/d3d9/test_hooks.h"

using testing_device::Device;
using testing_device::FloatBits;
using testing_device::Perspective;
using testing_device::Rgb;

namespace {

// Every scene renders into a 96×96 back buffer, and the tests below compare all 9216 pixels.
constexpr int kSize = 96;
constexpr DWORD kBlendDiffuseAlpha = 12;  // an operation the device does not emulate

// Each vertex struct lists its fields in FVF order (position, normal, diffuse, texture
// coordinates), matching the FVF flags given at its draw call.
struct V3 {
  float x, y, z;
  D3DCOLOR colour;
};
struct V3N {
  float x, y, z, nx, ny, nz;
};
struct V3NC {
  float x, y, z, nx, ny, nz;
  D3DCOLOR colour;
};
struct V3NT {
  float x, y, z, nx, ny, nz, u, v;
};
struct V3T {
  float x, y, z;
  D3DCOLOR colour;
  float u, v;
};

// Textures shared by the scenes: texels that vary in colour and alpha (zero alpha included),
// the same without an alpha channel, and a mip chain.
struct Textures {
  IDirect3DTexture9* alpha = nullptr;
  IDirect3DTexture9* opaque = nullptr;
  IDirect3DTexture9* mipped = nullptr;
  // alpha and opaque are 8×8 with one level. Levels = 0 makes mipped a full chain, from 32×32 down
  // to 1×1, which is six levels.
  explicit Textures(IDirect3DDevice9* d) {
    Make(d, 8, 1, D3DFMT_A8R8G8B8, &alpha);
    Make(d, 8, 1, D3DFMT_X8R8G8B8, &opaque);
    Make(d, 32, 0, D3DFMT_A8R8G8B8, &mipped);
  }
  ~Textures() {
    alpha->Release();
    opaque->Release();
    mipped->Release();
  }
  static void Make(IDirect3DDevice9* d, UINT size, UINT levels, D3DFORMAT format, IDirect3DTexture9** out) {
    d->CreateTexture(size, size, levels, 0, format, D3DPOOL_MANAGED, out, nullptr);
    // Every level is filled, so minification under MIPFILTER reads defined data at each size.
    for (UINT l = 0; l < (*out)->GetLevelCount(); ++l) {
      D3DSURFACE_DESC desc{};
      (*out)->GetLevelDesc(l, &desc);
      D3DLOCKED_RECT lr{};
      (*out)->LockRect(l, &lr, nullptr, 0);
      for (UINT i = 0; i < desc.Width * desc.Height; ++i) {
        // Texels are a fixed scramble of index and level, so neighbours differ and each mip level
        // differs from the others. Both runs of a scene therefore sample identical but varied
        // data.
        DWORD t = (i * 2654435761u) ^ (l * 0x9E3779B9u);
        // For example, texels 3, 10, 17 … keep their colour but lose all alpha.
        if (i % 7 == 3) t &= 0x00FFFFFF;  // some texels with alpha 0
        static_cast<DWORD*>(lr.pBits)[i] = t;
      }
      (*out)->UnlockRect(l);
    }
  }
};

// A quad in pixels with a colour per corner and texture coordinates over the whole texture.
void Quad(Device& d, float x0, float y0, float x1, float y1, const D3DCOLOR (&c)[4], float z = 0.5f) {
  // Corner i takes colour c[i] and texture coordinates (0,0), (1,0), (1,1), (0,1) clockwise from
  // the top left, with rhw 1 and default depth 0.5.
  testing_device::TVertex v[4] = {{x0, y0, z, 1, c[0], 0, 0}, {x1, y0, z, 1, c[1], 1, 0}, {x1, y1, z, 1, c[2], 1, 1},
                                  {x0, y1, z, 1, c[3], 0, 1}};
  d->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
  d->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof(testing_device::TVertex));
}

// The corner alphas run 0xFF, 0x80, 0x00, 0xC0, so one quad spans opaque through to alpha 0, which
// the alpha test then discards.
constexpr D3DCOLOR kCorners[4] = {0xFFFF8040, 0x80204080, 0x00FFFFFF, 0xC040C0FF};

void SetCamera(Device& d) {
  // The projection uses a 1.2 rad field of view, aspect 1, near plane 0.5 and far plane 50.
  D3DMATRIX proj = Perspective(1.2f, 1.0f, 0.5f, 50.0f), view{};
  view._11 = view._22 = view._33 = view._44 = 1;
  // Translating view z by 1 pushes all geometry one unit further from the camera.
  view._43 = 1.0f;
  d->SetTransform(D3DTS_PROJECTION, &proj);
  d->SetTransform(D3DTS_VIEW, &view);
  // Culling is off so that winding never hides triangles and both programs are compared on all of
  // them.
  d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
}

void SceneBlends(Device& d, Textures&) {
  d->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
  // ALPHAREF is left at its default, so NOTEQUAL discards exactly the fragments whose alpha is 0.
  d->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_NOTEQUAL);
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  const DWORD pairs[][2] = {{D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA},
                            {D3DBLEND_ONE, D3DBLEND_ONE},
                            {D3DBLEND_ZERO, D3DBLEND_ONE},
                            {D3DBLEND_INVDESTCOLOR, D3DBLEND_INVSRCCOLOR}};
  // x takes the values 0, 23, 46 and 69, so each pair's quads overlap the previous pair's and
  // blend onto them. The last quads run past x = 96 and are clipped.
  float x = 0;
  for (const auto& p : pairs) {
    d->SetRenderState(D3DRS_SRCBLEND, p[0]);
    d->SetRenderState(D3DRS_DESTBLEND, p[1]);
    Quad(d, x, 0, x + 40, 70, kCorners);
    // The second quad's corner alphas are 0x80, 0xFF, 0x40 and 0x01; the last is the smallest
    // alpha that still passes NOTEQUAL 0.
    Quad(d, x + 10, 20, x + 50, 96, {0x80FFFFFF, 0xFF00FF00, 0x40FF0000, 0x010000FF});
    x += 23;
  }
}

// Each colour and alpha operation of the first stage with each kind of argument, with a texture
// that has alpha, one that has not, and none.
void SceneStageOperations(Device& d, Textures& t) {
  struct Stage {
    DWORD colorOp, colorArg1, colorArg2, alphaOp, alphaArg1, alphaArg2;
  };
  const Stage stages[] = {
      {D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE},
      {D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT},
      {D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_TEXTURE, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE},
      {D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE},
      {D3DTOP_SELECTARG2, D3DTA_DIFFUSE, D3DTA_TEXTURE, D3DTOP_SELECTARG2, D3DTA_DIFFUSE, D3DTA_TEXTURE},
      {D3DTOP_MODULATE2X, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_MODULATE4X, D3DTA_TEXTURE, D3DTA_DIFFUSE},
      {D3DTOP_ADD, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_ADDSIGNED, D3DTA_TEXTURE, D3DTA_DIFFUSE},
      {D3DTOP_ADDSIGNED2X, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SUBTRACT, D3DTA_DIFFUSE, D3DTA_TEXTURE},
      {D3DTOP_SUBTRACT, D3DTA_TEXTURE | D3DTA_COMPLEMENT, D3DTA_DIFFUSE, D3DTOP_ADD, D3DTA_TFACTOR, D3DTA_DIFFUSE},
      {D3DTOP_MODULATE, D3DTA_TEXTURE | D3DTA_ALPHAREPLICATE, D3DTA_TFACTOR, D3DTOP_DISABLE, D3DTA_TEXTURE,
       D3DTA_DIFFUSE},
      {D3DTOP_MODULATE, D3DTA_DIFFUSE | D3DTA_ALPHAREPLICATE | D3DTA_COMPLEMENT, D3DTA_TEXTURE,
       D3DTOP_SELECTARG1, D3DTA_TFACTOR | D3DTA_COMPLEMENT, D3DTA_DIFFUSE},
      {D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE},
      {D3DTOP_ADD, D3DTA_SPECULAR, D3DTA_TEXTURE, D3DTOP_MODULATE, D3DTA_CURRENT, D3DTA_TEXTURE},
      {kBlendDiffuseAlpha, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE},
  };
  // This value is what every D3DTA_TFACTOR argument in the table reads.
  d->SetRenderState(D3DRS_TEXTUREFACTOR, 0x9060A030);
  d->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
  d->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_NOTEQUAL);
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  // The 14 stage setups are each drawn three times: with the alpha texture, with the opaque one
  // and with none bound. That makes 42 cells.
  IDirect3DTexture9* textures[] = {t.alpha, t.opaque, nullptr};
  int cell = 0;
  for (IDirect3DTexture9* texture : textures) {
    d->SetTexture(0, texture);
    for (const Stage& s : stages) {
      d->SetTextureStageState(0, D3DTSS_COLOROP, s.colorOp);
      d->SetTextureStageState(0, D3DTSS_COLORARG1, s.colorArg1);
      d->SetTextureStageState(0, D3DTSS_COLORARG2, s.colorArg2);
      d->SetTextureStageState(0, D3DTSS_ALPHAOP, s.alphaOp);
      d->SetTextureStageState(0, D3DTSS_ALPHAARG1, s.alphaArg1);
      d->SetTextureStageState(0, D3DTSS_ALPHAARG2, s.alphaArg2);
      // Seven columns 13.7 px apart and rows 13.3 px apart, with 16 px quads, make neighbouring
      // cells overlap. Blending is thus compared too. Cell 41 lands at (82.2, 66.5), inside the
      // 96×96 target.
      const float x = static_cast<float>(cell % 7) * 13.7f, y = static_cast<float>(cell / 7) * 13.3f;
      Quad(d, x, y, x + 16, y + 16, kCorners);
      ++cell;
    }
  }
  d->SetTexture(0, nullptr);
}

void SceneAlphaTest(Device& d, Textures& t) {
  d->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
  // With the default alpha arguments (texture, current), stage 0 multiplies texture alpha by
  // vertex alpha.
  d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  d->SetTexture(0, t.alpha);
  int cell = 0;
  // func runs through every comparison from NEVER to ALWAYS, eight in all. With three references
  // each, that gives 24 cells in five columns of 19 px, the last row starting at y = 76.
  for (DWORD func = D3DCMP_NEVER; func <= D3DCMP_ALWAYS; ++func)
    for (DWORD ref : {0u, 0x7Fu, 0xFFu}) {
      d->SetRenderState(D3DRS_ALPHAFUNC, func);
      d->SetRenderState(D3DRS_ALPHAREF, ref);
      const float x = static_cast<float>(cell % 5) * 19, y = static_cast<float>(cell / 5) * 19;
      Quad(d, x, y, x + 18, y + 18, {0x00FF0000, 0x7F00FF00, 0xFF0000FF, 0x80FFFFFF});
      ++cell;
    }
  d->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
  // The last quad repeats the colours with the alpha test off, as a baseline for the same pixels.
  Quad(d, 80, 80, 96, 96, {0x00FF0000, 0x7F00FF00, 0xFF0000FF, 0x80FFFFFF});
  d->SetTexture(0, nullptr);
}

// Lit triangles under each kind of light and mix of lights, material sources and normals.
void SceneLighting(Device& d, Textures& t) {
  SetCamera(d);
  d->SetRenderState(D3DRS_AMBIENT, 0xFF203040);
  D3DMATERIAL9 m{};
  m.Diffuse = {0.9f, 0.7f, 0.5f, 0.8f};
  m.Ambient = {0.6f, 0.5f, 1.0f, 1.0f};
  m.Emissive = {0.05f, 0.1f, 0.0f, 0.0f};
  d->SetMaterial(&m);
  D3DLIGHT9 dir{};
  dir.Type = D3DLIGHT_DIRECTIONAL;
  dir.Diffuse = {1, 0.9f, 0.8f, 0};
  dir.Ambient = {0.1f, 0.1f, 0.2f, 0};
  // The direction is not unit length; the device is expected to normalise it as Direct3D does.
  dir.Direction = {1, -1, 1};
  D3DLIGHT9 dir2 = dir;
  dir2.Diffuse = {0.3f, 0.2f, 0.9f, 0};
  dir2.Direction = {-1, 0.5f, 0.8f};
  D3DLIGHT9 point{};
  point.Type = D3DLIGHT_POINT;
  point.Diffuse = {0.8f, 1, 0.6f, 0};
  point.Ambient = {0.05f, 0.05f, 0.05f, 0};
  point.Position = {0.5f, 1.0f, 2.0f};
  point.Range = 3.5f;
  point.Attenuation0 = 0.5f;
  point.Attenuation1 = 0.2f;
  point.Attenuation2 = 0.05f;
  // spot inherits the point light's colours, range and attenuation. Its Theta, Phi and Falloff
  // stay zero from point's value-initialisation.
  D3DLIGHT9 spot = point;
  spot.Type = D3DLIGHT_SPOT;
  spot.Position = {-1.5f, -1, 1};
  spot.Direction = {0, 0, 1};
  spot.Range = 10;

  struct Lights {
    std::vector<const D3DLIGHT9*> on;
  };
  // The sets run from no lights up to three; the light at index i goes into slot i.
  const Lights sets[] = {{{}}, {{&dir}}, {{&dir, &dir2}}, {{&point}}, {{&dir, &point, &spot}}, {{&spot, &dir2}}};
  struct Sources {
    BOOL colorVertex;
    DWORD diffuse, ambient, emissive;
  };
  // The last entry draws from COLOR2, which the lit triangles' format does not supply.
  const Sources sources[] = {{TRUE, D3DMCS_COLOR1, D3DMCS_MATERIAL, D3DMCS_MATERIAL},
                             {TRUE, D3DMCS_MATERIAL, D3DMCS_COLOR1, D3DMCS_COLOR1},
                             {FALSE, D3DMCS_COLOR1, D3DMCS_COLOR1, D3DMCS_MATERIAL},
                             {TRUE, D3DMCS_COLOR2, D3DMCS_COLOR1, D3DMCS_COLOR2}};
  float x = -3.2f;
  int n = 0;
  for (const Lights& set : sets) {
    // Slots 0 to 3 are turned off first because no set uses more than three slots, so lights from
    // the previous set cannot stay enabled.
    for (DWORD i = 0; i < 4; ++i) d->LightEnable(i, FALSE);
    for (std::size_t i = 0; i < set.on.size(); ++i) {
      d->SetLight(static_cast<DWORD>(i), set.on[i]);
      d->LightEnable(static_cast<DWORD>(i), TRUE);
    }
    for (const Sources& s : sources) {
      d->SetRenderState(D3DRS_COLORVERTEX, s.colorVertex);
      d->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, s.diffuse);
      d->SetRenderState(D3DRS_AMBIENTMATERIALSOURCE, s.ambient);
      d->SetRenderState(D3DRS_EMISSIVEMATERIALSOURCE, s.emissive);
      // Each set draws exactly four source cases, so n % 4 restarts per set and y takes 2.4, 1.1,
      // −0.2 and −1.5. x advances 1.1 per set, giving six columns.
      const float y = 2.4f - static_cast<float>(n % 4) * 1.3f;
      // Normals of several lengths; a colour per vertex.
      V3NC tri[3] = {{x, y, 3, 0, 0, -1, 0xFFFF0000},
                     {x + 1.1f, y, 3.5f, 0.3f, 0.8f, -0.6f, 0x8000FF00},
                     {x, y - 1.2f, 2.5f, -0.5f, -0.2f, -0.25f, 0x400000FF}};
      d->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE);
      d->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, tri, sizeof(V3NC));
      ++n;
    }
    // Without normals: lit by ambient and emissive light only; without a colour.
    V3 flat[3] = {{x + 0.5f, -2.6f, 3, 0xFFFFFFFF}, {x + 1, -2.6f, 3, 0xFF00FFFF}, {x + 0.5f, -3.1f, 3, 0xFFFF00FF}};
    d->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    d->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, flat, sizeof(V3));
    // No colour is given here, so the material sources that name COLOR1 fall back to what Direct3D
    // uses for absent vertex colours.
    V3N bare[3] = {{x, -2.6f, 3, 0, 0, -2}, {x + 0.5f, -2.6f, 3, 0, 1, -1}, {x, -3.2f, 3, 1, 0, -1}};
    d->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL);
    d->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, bare, sizeof(V3N));
    x += 1.1f;
  }
  // Lit and textured, with a scaled world.
  D3DMATRIX world{};
  // The world scales by 0.7 and shifts x by 0.5; lighting must then use the transformed positions
  // and normals.
  world._11 = world._22 = world._33 = 0.7f;
  world._44 = 1;
  world._41 = 0.5f;
  d->SetTransform(D3DTS_WORLD, &world);
  d->SetTexture(0, t.mipped);
  d->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  d->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  d->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
  // Coordinates up to 4 and 3 repeat the texture under the default wrap addressing, which makes
  // the linear mipmap filter choose smaller levels.
  V3NT textured[3] = {{-2, 2, 4, 0, 0, -1, 0, 0}, {3, 1, 6, 0, 0.5f, -1, 4, 0}, {-1, -3, 5, 1, 0, -1, 0, 3}};
  d->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1);
  d->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, textured, sizeof(V3NT));
  d->SetTexture(0, nullptr);
}

void SceneFog(Device& d, Textures& t) {
  SetCamera(d);
  d->SetRenderState(D3DRS_FOGENABLE, TRUE);
  d->SetRenderState(D3DRS_FOGCOLOR, 0xFF111130);
  // Fog uses linear start 3 and end 9, and a density of 0.15 for the EXP modes; all three are
  // passed as float bits.
  d->SetRenderState(D3DRS_FOGSTART, FloatBits(3));
  d->SetRenderState(D3DRS_FOGEND, FloatBits(9));
  d->SetRenderState(D3DRS_FOGDENSITY, FloatBits(0.15f));
  d->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
  d->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_NOTEQUAL);
  d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  D3DLIGHT9 l{};
  l.Type = D3DLIGHT_DIRECTIONAL;
  l.Diffuse = {1, 1, 1, 0};
  l.Ambient = {0.3f, 0.3f, 0.3f, 0};
  l.Direction = {1, -1, 0.8f};
  d->SetLight(0, &l);
  d->LightEnable(0, TRUE);
  D3DMATERIAL9 m{};
  m.Diffuse = m.Ambient = {1, 1, 1, 1};
  d->SetMaterial(&m);
  d->SetTexture(0, t.mipped);
  d->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  d->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  d->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
  float y = 2.5f;
  // D3DFOG_NONE is included so that the fog-enabled-but-no-table path is compared too. Each mode's
  // band sits 1.4 below the previous one.
  for (DWORD mode : {D3DFOG_LINEAR, D3DFOG_EXP, D3DFOG_EXP2, D3DFOG_NONE}) {
    d->SetRenderState(D3DRS_FOGTABLEMODE, mode);
    // A ground that runs from near to far, lit and textured; then unlit with vertex colours.
    d->SetRenderState(D3DRS_LIGHTING, TRUE);
    // With the view's shift of 1, the ground runs from depth 3 to 15, across the whole span from
    // fog start to fog end.
    V3NT ground[4] = {{-4, y, 2, 0, 1, 0, 0, 0}, {4, y, 2, 0, 1, 0, 8, 0}, {-4, y - 1, 14, 0, 1, 0, 0, 8},
                      {4, y - 1, 14, 0, 1, 0, 8, 8}};
    d->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1);
    d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, ground, sizeof(V3NT));
    d->SetRenderState(D3DRS_LIGHTING, FALSE);
    V3T strip[4] = {{-4, y - 0.6f, 2, 0xFFFFFF00, 0, 0}, {0, y - 0.6f, 2, 0x80FF00FF, 1, 0},
                    {-4, y - 1.2f, 12, 0xFF00FFFF, 0, 1}, {0, y - 1.2f, 12, 0x40FFFFFF, 1, 1}};
    d->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, strip, sizeof(V3T));
    y -= 1.4f;
  }
  // Fog with additive blending, and on pre-transformed quads (w = 1 and w = 8).
  d->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR);
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
  d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  Quad(d, 0, 80, 40, 96, kCorners);
  // An rhw of 0.125 means w = 8, so these quads carry a depth that table fog could act on, unlike
  // the w = 1 quad beside them.
  testing_device::TVertex far[4] = {{50, 80, 0.5f, 0.125f, 0xFFFFFFFF, 0, 0}, {90, 80, 0.5f, 0.125f, 0x80808080, 1, 0},
                                    {90, 96, 0.5f, 0.125f, 0xFFFFFFFF, 1, 1}, {50, 96, 0.5f, 0.125f, 0xFF0000FF, 0, 1}};
  d->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
  d->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, far, sizeof(testing_device::TVertex));
  d->SetTexture(0, nullptr);
}

// Unlit world-space geometry: vertex colours, none (white), texture without colour, and a
// texture still bound under a format without coordinates.
void SceneUnlit(Device& d, Textures& t) {
  SetCamera(d);
  d->SetRenderState(D3DRS_LIGHTING, FALSE);
  V3 coloured[3] = {{-3, 3, 4, 0xFFFF0000}, {3, 2, 5, 0x8000FF00}, {-2, -3, 3, 0x000000FF}};
  d->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
  d->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, coloured, sizeof(V3));
  // A position-only format has a stride of three floats, and the triangle must come out white.
  float white[3][3] = {{1, 1, 4}, {3, 1, 4}, {1, -1, 4}};
  d->SetFVF(D3DFVF_XYZ);
  d->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, white, sizeof(white[0]));
  d->SetTexture(0, t.alpha);
  d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  struct VT {
    float x, y, z, u, v;
  } textured[3] = {{-3, -1, 3, 0, 0}, {0, -1, 3, 2, 0}, {-3, -3, 3, 0, 2}};
  d->SetFVF(D3DFVF_XYZ | D3DFVF_TEX1);
  d->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, textured, sizeof(VT));
  d.Rect(60, 60, 96, 96, 0xFF000000);  // a black veil that samples the texture at (0, 0)
  d->SetTexture(0, nullptr);
}

void SceneStencilAndDepth(Device& d, Textures&) {
  // The scene clears to its own colour and also resets the stencil to 0, which the counting below
  // starts from.
  d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF102030, 1.0f, 0);
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  d.Rect(0, 0, 60, 60, 0x80FF0000, 0.5f);
  // GREATER passes only where the first rect left depth 0.5, because 0.9 > 0.5 but 0.9 < the
  // cleared 1.0. Only their overlap (10..60, 30..60) turns blue.
  d->SetRenderState(D3DRS_ZFUNC, D3DCMP_GREATER);
  d.Rect(10, 30, 80, 80, 0xFF000080, 0.9f);
  d->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
  d->SetRenderState(D3DRS_STENCILENABLE, TRUE);
  d->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  // ZERO/ONE keeps the colour unchanged, so these rects alter only the stencil. STENCILFUNC is
  // still ALWAYS and depth 0 passes LESSEQUAL.
  d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ZERO);
  d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  d->SetRenderState(D3DRS_STENCILREF, 1);
  d->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_INCR);
  // Counts after these draws: 2 for x < 24, 1 for 24..48, 0 for 48..72, and 255 for x ≥ 72, where
  // 0 − 1 wraps.
  d.Rect(0, 0, 48, 96, 0xFFFFFFFF);
  d.Rect(0, 0, 24, 96, 0xFFFFFFFF);
  d->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_DECR);
  d.Rect(72, 0, 96, 96, 0xFFFFFFFF);
  d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
  d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
  d->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
  // With ref 1, LESSEQUAL passes where 1 ≤ stencil. The orange band therefore appears everywhere
  // except x 48..72.
  d->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_LESSEQUAL);
  d.Rect(0, 40, 96, 70, 0x80FF8000);
  d->SetRenderState(D3DRS_STENCILENABLE, FALSE);
  d->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
  // In wireframe only the edges of this rect are drawn, along with the diagonal between its two
  // triangles.
  d.Rect(8, 8, 88, 88, 0xFF00FF00);
}

struct Scene {
  const char* name;
  void (*draw)(Device&, Textures&);
};

const Scene kScenes[] = {
    {"blends", SceneBlends},     {"stage operations", SceneStageOperations}, {"alpha test", SceneAlphaTest},
    {"lighting", SceneLighting}, {"fog", SceneFog},                          {"unlit", SceneUnlit},
    {"stencil and depth", SceneStencilAndDepth},
};

// A fresh device per call keeps one scene's state, or the other program's state, out of the next
// draw. A failed device returns an empty vector, which the size assertion then reports.
std::vector<Rgb> Draw(const Scene& scene, bool reference) {
  Device d(kSize, kSize);
  if (!d.get()) return {};
  compat::UseReferenceProgram(d.get(), reference);
  Textures textures(d.get());
  // The clear colour 0x304050 is the background that ScenesDrawSomething counts against.
  d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF304050, 1.0f, 0);
  scene.draw(d, textures);
  return d.Read();
}

TEST(GeneratedPrograms, DrawWhatTheReferenceProgramDraws) {
  for (const Scene& scene : kScenes) {
    // The comparison is exact, not Near: both programs must produce identical bytes.
    const std::vector<Rgb> generated = Draw(scene, false), reference = Draw(scene, true);
    ASSERT_EQ(generated.size(), static_cast<std::size_t>(kSize * kSize)) << scene.name;
    ASSERT_EQ(reference.size(), generated.size()) << scene.name;
    int different = 0, first = -1;
    for (std::size_t i = 0; i < generated.size(); ++i)
      if (!(generated[i] == reference[i])) {
        if (first < 0) first = static_cast<int>(i);
        ++different;
      }
    // The first differing index is turned back into a coordinate; for example, index 200 is (200 %
    // 96, 200 / 96) = (8, 2).
    EXPECT_EQ(different, 0) << scene.name << ": first at (" << first % kSize << ", " << first / kSize << "): "
                            << (first >= 0 ? generated[first] : Rgb{}) << " against "
                            << (first >= 0 ? reference[first] : Rgb{});
  }
}

// After a reset the programs kept by the device draw with the new state's values, not with
// values they held before.
TEST(GeneratedPrograms, DrawAfterAResetAsOnAFreshDevice) {
  for (const Scene& scene : kScenes) {
    // The baseline comes from a fresh device running the generated programs, the default of
    // Draw(…, false).
    const std::vector<Rgb> fresh = Draw(scene, false);
    Device d(kSize, kSize);
    ASSERT_TRUE(d.get());
    {
      // The first Textures are released and stage 0 is unbound before Reset. After the reset, new
      // textures with the same deterministic contents are made.
      Textures textures(d.get());
      scene.draw(d, textures);
      d->SetTexture(0, nullptr);
    }
    // Reset returns all state to Direct3D defaults, so the second draw starts from the same state
    // a fresh device would.
    ASSERT_EQ(d->Reset(&d.params()), D3D_OK);
    Textures textures(d.get());
    d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF304050, 1.0f, 0);
    scene.draw(d, textures);
    EXPECT_TRUE(d.Read() == fresh) << scene.name;
  }
}

// The scenes must show something, or the comparison above proves nothing.
TEST(GeneratedPrograms, ScenesDrawSomething) {
  for (const Scene& scene : kScenes) {
    const std::vector<Rgb> pixels = Draw(scene, false);
    int drawn = 0;
    // A pixel counts as drawn when it differs from the background. More than 9216 / 8 = 1152 of
    // them must change.
    for (const Rgb& p : pixels) drawn += p == Rgb{0x30, 0x40, 0x50} ? 0 : 1;
    EXPECT_GT(drawn, kSize * kSize / 8) << scene.name;
  }
}

}  // namespace
