// The per-draw Flush of dirty state groups, the choice of the program and the uniforms it
// reads, and the user-pointer draws (one OpenGL draw from the caller's arrays each).
#include <cmath>
#include <cstring>

#include "compat/d3d9/gl_device.h"
#include "compat/d3d9/gl_garbage.h"
#include "compat/d3d9/gl_program.h"
#include "compat/d3d9/program_source.h"
#include "compat/d3d9/surface.h"
#include "compat/d3d9/texture.h"

namespace compat {
namespace {

// Reinterprets the bits of a DWORD render or sampler state as a float, because Direct3D stores its
// float states (fog start, end and density, mip LOD bias) as raw bit patterns in DWORDs. For
// example, 0x3F800000 yields 1.0f. Copying with memcpy keeps the conversion well defined, where a
// pointer cast would not be.
float AsFloat(DWORD v) {
  float f;
  std::memcpy(&f, &v, 4);
  return f;
}

// D3DCOLOR packs A, R, G, B from the high byte down, and OpenGL wants R, G, B, A floats in 0..1.
// For example, 0x80FF0000 gives (1, 0, 0, 128/255 ≈ 0.502), and 0xFF000000 gives opaque black (0,
// 0, 0, 1).
void ColorOf(D3DCOLOR c, float out[4]) {
  out[0] = ((c >> 16) & 0xFF) / 255.0f;
  out[1] = ((c >> 8) & 0xFF) / 255.0f;
  out[2] = (c & 0xFF) / 255.0f;
  out[3] = ((c >> 24) & 0xFF) / 255.0f;
}

// Unknown factors fall back to GL_ONE. The two blend-factor cases read the constant colour that
// ApplyBlend loads from D3DRS_BLENDFACTOR through glBlendColor.
GLenum BlendFactor(DWORD b) {
  switch (b) {
    case D3DBLEND_ZERO: return GL_ZERO;
    case D3DBLEND_ONE: return GL_ONE;
    case D3DBLEND_SRCCOLOR: return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA: return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA: return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR: return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT: return GL_SRC_ALPHA_SATURATE;
    case D3DBLEND_BLENDFACTOR: return GL_CONSTANT_COLOR;
    case D3DBLEND_INVBLENDFACTOR: return GL_ONE_MINUS_CONSTANT_COLOR;
    default: return GL_ONE;
  }
}

// D3DBLENDOP_ADD and any unknown value both map to GL_FUNC_ADD.
GLenum BlendOp(DWORD op) {
  switch (op) {
    case D3DBLENDOP_SUBTRACT: return GL_FUNC_SUBTRACT;
    case D3DBLENDOP_REVSUBTRACT: return GL_FUNC_REVERSE_SUBTRACT;
    case D3DBLENDOP_MIN: return GL_MIN;
    case D3DBLENDOP_MAX: return GL_MAX;
    default: return GL_FUNC_ADD;
  }
}

// D3DCMP_ALWAYS and any unknown value both map to GL_ALWAYS, so a bad comparison lets everything
// pass.
GLenum CompareFunc(DWORD f) {
  switch (f) {
    case D3DCMP_NEVER: return GL_NEVER;
    case D3DCMP_LESS: return GL_LESS;
    case D3DCMP_EQUAL: return GL_EQUAL;
    case D3DCMP_LESSEQUAL: return GL_LEQUAL;
    case D3DCMP_GREATER: return GL_GREATER;
    case D3DCMP_NOTEQUAL: return GL_NOTEQUAL;
    case D3DCMP_GREATEREQUAL: return GL_GEQUAL;
    default: return GL_ALWAYS;
  }
}

// The names cross over: Direct3D's INCRSAT and DECRSAT clamp, which is what GL_INCR and GL_DECR
// do, while its INCR and DECR wrap around like GL_INCR_WRAP and GL_DECR_WRAP. KEEP and unknown
// values map to GL_KEEP.
GLenum StencilOp(DWORD op) {
  switch (op) {
    case D3DSTENCILOP_ZERO: return GL_ZERO;
    case D3DSTENCILOP_REPLACE: return GL_REPLACE;
    case D3DSTENCILOP_INCRSAT: return GL_INCR;
    case D3DSTENCILOP_DECRSAT: return GL_DECR;
    case D3DSTENCILOP_INVERT: return GL_INVERT;
    case D3DSTENCILOP_INCR: return GL_INCR_WRAP;
    case D3DSTENCILOP_DECR: return GL_DECR_WRAP;
    default: return GL_KEEP;
  }
}

// D3DTADDRESS_WRAP and any unknown value both map to GL_REPEAT.
GLenum AddressMode(DWORD a) {
  switch (a) {
    case D3DTADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
    case D3DTADDRESS_MIRRORONCE: return GL_MIRROR_CLAMP_TO_EDGE;
    default: return GL_REPEAT;
  }
}

// The switch has no default case, so an unknown primitive type falls through to the GL_TRIANGLES
// return below.
GLenum PrimitiveMode(D3DPRIMITIVETYPE type) {
  switch (type) {
    case D3DPT_POINTLIST: return GL_POINTS;
    case D3DPT_LINELIST: return GL_LINES;
    case D3DPT_LINESTRIP: return GL_LINE_STRIP;
    case D3DPT_TRIANGLELIST: return GL_TRIANGLES;
    case D3DPT_TRIANGLESTRIP: return GL_TRIANGLE_STRIP;
    case D3DPT_TRIANGLEFAN: return GL_TRIANGLE_FAN;
  }
  return GL_TRIANGLES;
}

}  // namespace

// Always succeeds, and the error out-parameter is never written. epoxy_gl_version reports the
// version times ten, so 45 means OpenGL 4.5. The single framebuffer made here is the one
// ApplyTarget attaches the current targets to.
bool GlDevice9::InitGl(const char** /*error*/) {
  m_DirectStateAccess = epoxy_gl_version() >= 45 || epoxy_has_gl_extension("GL_ARB_direct_state_access");
  glGenFramebuffers(1, &m_Framebuffer);
  glGenSamplers(1, &m_Sampler);
  // A sampler object bound to unit 0 overrides the bound texture's own filter and wrap parameters.
  // ApplySampler therefore edits only m_Sampler, and switching textures never requires resending
  // sampler state.
  glBindSampler(0, m_Sampler);
  glActiveTexture(GL_TEXTURE0);
  glDisable(GL_DITHER);
  // With an alignment of 1, rows are tightly packed in both directions. For example, a 3-pixel row
  // of 1-byte texels is 3 bytes long, where the default alignment of 4 would expect 4.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // What an absent vertex field reads (see BindVertices): every array starts switched off.
  glVertexAttrib4f(kColor, 1, 1, 1, 1);
  // Records every attribute array as off, which matches OpenGL's initial state. This lets the
  // first cached BindVertices enable only the arrays it needs.
  m_VertexArrays = 0;
  m_Programs.BuildKnown();
  return true;
}

void GlDevice9::Flush() {
  CollectGlGarbage();
  // With state caching off, every group is reapplied on every draw, whatever the dirty bits say.
  std::uint32_t dirty = m_StateCaching ? m_Dirty : static_cast<std::uint32_t>(kAll);
  // Textures made on other threads, or changed through LockRect, upload on use.
  if (m_Textures[0]) dirty |= kTexture;
  // ApplyTarget runs first: it rebinds the framebuffer and also rebinds the stage-0 texture.
  if (dirty & kTarget) ApplyTarget();
  if (dirty & kViewport) ApplyViewport();
  if (dirty & kBlend) ApplyBlend();
  if (dirty & kDepth) ApplyDepth();
  if (dirty & kStencil) ApplyStencil();
  if (dirty & kRaster) ApplyRaster();
  if (dirty & kColorMask) ApplyColorMask();
  if (dirty & kTexture) ApplyTexture();
  if (dirty & kSampler) ApplySampler();
  // The uniform values are computed before SelectProgram, because CurrentFixedFunctionState reads
  // the light count and the directional mask that ComputeLighting fills in.
  if (dirty & kPixel) ComputePixel();
  if (dirty & kTransform) ComputeTransform();
  if (dirty & kLighting) ComputeLighting();
  if (dirty & kProgram) SelectProgram();
  // This runs on every draw. Each program's stored versions make it cheap when nothing has
  // changed, and a program that has just been bound catches up on every group it missed.
  if (m_Bound) SendUniforms(*m_Bound);
  // Draw states are only re-noted when a group that feeds CurrentPipelineState or the program key
  // has changed. This has to run after SelectProgram, which sets m_ProgramKey and
  // m_ProgramSamples.
  if (dirty & (kBlend | kDepth | kStencil | kRaster | kColorMask | kTexture | kSampler | kTarget | kProgram))
    NoteDrawState();
  // Clearing m_Dirty after all the groups also drops the kTexture bit that ApplyTarget raises
  // during this same pass.
  m_Dirty = 0;
}

// The blend function, equation and colour are set even when blending is off, so turning blending
// on later needs no other state. Without separate alpha blending, the colour factors and operation
// also apply to alpha.
void GlDevice9::ApplyBlend() {
  const auto& rs = m_RenderStates;
  if (rs[D3DRS_ALPHABLENDENABLE]) glEnable(GL_BLEND);
  else glDisable(GL_BLEND);
  if (rs[D3DRS_SEPARATEALPHABLENDENABLE]) {
    glBlendFuncSeparate(BlendFactor(rs[D3DRS_SRCBLEND]), BlendFactor(rs[D3DRS_DESTBLEND]),
                        BlendFactor(rs[D3DRS_SRCBLENDALPHA]), BlendFactor(rs[D3DRS_DESTBLENDALPHA]));
    glBlendEquationSeparate(BlendOp(rs[D3DRS_BLENDOP]), BlendOp(rs[D3DRS_BLENDOPALPHA]));
  } else {
    glBlendFunc(BlendFactor(rs[D3DRS_SRCBLEND]), BlendFactor(rs[D3DRS_DESTBLEND]));
    glBlendEquation(BlendOp(rs[D3DRS_BLENDOP]));
  }
  float c[4];
  ColorOf(rs[D3DRS_BLENDFACTOR], c);
  glBlendColor(c[0], c[1], c[2], c[3]);
}

void GlDevice9::ApplyDepth() {
  const auto& rs = m_RenderStates;
  bool hasDepth = m_DepthStencil != nullptr;
  // ZENABLE is ignored when no depth-stencil surface is bound, because the framebuffer then has no
  // depth attachment to test against.
  if (rs[D3DRS_ZENABLE] && hasDepth) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(CompareFunc(rs[D3DRS_ZFUNC]));
  } else {
    glDisable(GL_DEPTH_TEST);
  }
  // The mask follows ZWRITEENABLE even while the test is off. OpenGL writes no depth without the
  // test, but glClear honours the mask.
  glDepthMask(rs[D3DRS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);
}

void GlDevice9::ApplyStencil() {
  const auto& rs = m_RenderStates;
  // The stencil test needs a bound surface that has stencil. The function, operations and masks
  // are still sent either way, and the write mask also limits stencil clears.
  if (rs[D3DRS_STENCILENABLE] && m_DepthStencil && m_DepthStencil->HasStencil()) glEnable(GL_STENCIL_TEST);
  else glDisable(GL_STENCIL_TEST);
  // Only the low 8 bits of the reference are used, so 0x1FF becomes 0xFF. This matches the 8-bit
  // stencil that Create and Reset insist on for D24S8.
  glStencilFunc(CompareFunc(rs[D3DRS_STENCILFUNC]), static_cast<GLint>(rs[D3DRS_STENCILREF] & 0xFF),
                rs[D3DRS_STENCILMASK]);
  glStencilOp(StencilOp(rs[D3DRS_STENCILFAIL]), StencilOp(rs[D3DRS_STENCILZFAIL]), StencilOp(rs[D3DRS_STENCILPASS]));
  glStencilMask(rs[D3DRS_STENCILWRITEMASK]);
}

void GlDevice9::ApplyRaster() {
  // Images are top row first, so Direct3D's clockwise is OpenGL's counter-clockwise (front).
  switch (m_RenderStates[D3DRS_CULLMODE]) {
    case D3DCULL_CCW: glEnable(GL_CULL_FACE); glCullFace(GL_BACK); break;
    case D3DCULL_CW: glEnable(GL_CULL_FACE); glCullFace(GL_FRONT); break;
    default: glDisable(GL_CULL_FACE); break;
  }
  glFrontFace(GL_CCW);
  // D3DFILL_SOLID and any unknown value fill the polygons. The mode applies to front and back
  // faces alike.
  switch (m_RenderStates[D3DRS_FILLMODE]) {
    case D3DFILL_POINT: glPolygonMode(GL_FRONT_AND_BACK, GL_POINT); break;
    case D3DFILL_WIREFRAME: glPolygonMode(GL_FRONT_AND_BACK, GL_LINE); break;
    default: glPolygonMode(GL_FRONT_AND_BACK, GL_FILL); break;
  }
}

void GlDevice9::ApplyColorMask() {
  // The write-enable bits are 1 red, 2 green, 4 blue and 8 alpha. For example, 0xF on the X8R8G8B8
  // back buffer that MakeBackBuffer creates gives red, green and blue true and alpha false.
  DWORD m = m_RenderStates[D3DRS_COLORWRITEENABLE];
  // A target without alpha keeps reading alpha 1: its alpha is never written.
  bool alpha = (m & 8) && m_RenderTarget && m_RenderTarget->Texture()->HasAlpha();
  glColorMask((m & 1) != 0, (m & 2) != 0, (m & 4) != 0, alpha);
}

// Caches DescribeFvf's result, keyed by the FVF it was built from. The layout is rebuilt only when
// m_Fvf differs from m_LayoutFvf, so repeated draws with one format reuse it.
const FvfLayout& GlDevice9::Layout() {
  if (m_LayoutFvf != m_Fvf) {
    m_Layout = DescribeFvf(m_Fvf);
    m_LayoutFvf = m_Fvf;
  }
  return m_Layout;
}

// Gathers the inputs that decide which generated program draws. Only texture stage 0 is read. The
// light count and directional mask come from m_LightingValues, so ComputeLighting must have run
// for the current lights.
FixedFunctionState GlDevice9::CurrentFixedFunctionState() {
  const auto& rs = m_RenderStates;
  const auto& st = m_StageStates[0];
  const FvfLayout& l = Layout();
  FixedFunctionState f;
  f.pretransformed = l.pretransformed;
  f.hasNormal = l.normal >= 0;
  f.hasDiffuse = l.diffuse >= 0;
  f.hasTexCoord = l.texCoord0 >= 0;
  f.lighting = rs[D3DRS_LIGHTING] != 0;
  f.colorVertex = rs[D3DRS_COLORVERTEX] != 0;
  f.diffuseSource = rs[D3DRS_DIFFUSEMATERIALSOURCE];
  f.ambientSource = rs[D3DRS_AMBIENTMATERIALSOURCE];
  f.emissiveSource = rs[D3DRS_EMISSIVEMATERIALSOURCE];
  f.lights = m_LightingValues.count;
  f.directional = m_LightingValues.directional;
  f.textureBound = m_Textures[0] != nullptr;
  f.colorOp = st[D3DTSS_COLOROP];
  f.colorArg1 = st[D3DTSS_COLORARG1];
  f.colorArg2 = st[D3DTSS_COLORARG2];
  f.alphaOp = st[D3DTSS_ALPHAOP];
  f.alphaArg1 = st[D3DTSS_ALPHAARG1];
  f.alphaArg2 = st[D3DTSS_ALPHAARG2];
  f.alphaTest = rs[D3DRS_ALPHATESTENABLE] != 0;
  f.alphaFunc = rs[D3DRS_ALPHAFUNC];
  f.fog = rs[D3DRS_FOGENABLE] != 0;
  f.fogTableMode = rs[D3DRS_FOGTABLEMODE];
  return f;
}

void GlDevice9::SelectProgram() {
  ProgramChoices choices;
  ProgramKey key = 0;
  // A forced key wins only if it unpacks. If it does not, the code falls through to the generated
  // choice, unless the reference program is requested. In that case the key stays 0 and choices
  // keeps its defaults.
  if (m_ForcedProgram && UnpackProgramKey(m_ForcedProgram, &choices)) {
    key = m_ForcedProgram;
  } else if (!m_UseReference) {
    choices = ChooseProgram(CurrentFixedFunctionState());
    key = PackProgramKey(choices);
  }
  DeviceProgram* p = key ? m_Programs.Get(key) : nullptr;
  // A program that failed to build (never expected) draws with the reference instead.
  if (!p) {
    p = m_Programs.Reference();
    key = 0;
  }
  // The program is rebound only when it changes, or on every call when caching is off.
  // m_ProgramKey is 0 for the reference program, which makes NoteDrawState skip it.
  if (p != m_Bound || !m_StateCaching) glUseProgram(p ? p->name : 0);
  m_Bound = p;
  m_ProgramKey = key;
  m_ProgramSamples = choices.SamplesTexture();
}

// Mirrors what the Apply functions set, but fills each group only when it takes effect. Two draws
// that differ only in unused values, such as blend factors while blending is off, therefore pack
// to the same key.
PipelineState GlDevice9::CurrentPipelineState() const {
  const auto& rs = m_RenderStates;
  PipelineState p;
  p.fvf = m_Fvf;
  if (rs[D3DRS_ALPHABLENDENABLE]) {
    p.blend = true;
    p.srcBlend = rs[D3DRS_SRCBLEND];
    p.destBlend = rs[D3DRS_DESTBLEND];
    p.blendOp = rs[D3DRS_BLENDOP];
  }
  if (rs[D3DRS_ZENABLE] && m_DepthStencil) {
    p.depthTest = true;
    p.depthFunc = rs[D3DRS_ZFUNC];
    p.depthWrite = rs[D3DRS_ZWRITEENABLE] != 0;
  }
  if (rs[D3DRS_STENCILENABLE] && m_DepthStencil && m_DepthStencil->HasStencil()) {
    p.stencil = true;
    p.stencilFunc = rs[D3DRS_STENCILFUNC];
    p.stencilFail = rs[D3DRS_STENCILFAIL];
    p.stencilZFail = rs[D3DRS_STENCILZFAIL];
    p.stencilPass = rs[D3DRS_STENCILPASS];
  }
  const bool alpha = m_RenderTarget && m_RenderTarget->Texture()->HasAlpha();
  // Alpha writes only count on a target with alpha. For example, COLORWRITEENABLE 0xF on an
  // X8R8G8B8 target becomes 0x7, as in ApplyColorMask.
  p.colorMask = rs[D3DRS_COLORWRITEENABLE] & (alpha ? 0xF : 0x7);
  p.fillMode = rs[D3DRS_FILLMODE];
  // Texture and sampler fields are filled only when the selected program samples and a texture is
  // bound at stage 0.
  if (m_ProgramSamples && m_Textures[0]) {
    const auto& s = m_SamplerStates[0];
    p.sampled = true;
    p.textureOpaque = !m_Textures[0]->HasAlpha();
    p.textureOneLevel = m_Textures[0]->GetLevelCount() == 1;
    p.minFilter = s[D3DSAMP_MINFILTER];
    p.magFilter = s[D3DSAMP_MAGFILTER];
    p.mipFilter = s[D3DSAMP_MIPFILTER];
    p.addressU = s[D3DSAMP_ADDRESSU];
    p.addressV = s[D3DSAMP_ADDRESSV];
  }
  if (m_DepthStencil) {
    const D3DFORMAT f = m_DepthStencil->Format();
    // D24S8 is coded 1, D16 is coded 2 and any other depth format is coded 3. Without a depth
    // surface the field keeps its default.
    p.depthFormat = f == D3DFMT_D24S8 ? 1 : f == D3DFMT_D16 ? 2 : 3;
  }
  return p;
}

// Keeps count of the draw states met, so that those the state table lacks can be recorded.
void GlDevice9::NoteDrawState() {
  // Returns early in three cases: for the reference program (key 0), for a state PackPipelineKey
  // cannot pack, and for a state already in m_DrawStates. A new state met under a forced program
  // is still added to the set, but it is neither counted nor recorded.
  if (!m_ProgramKey) return;
  DrawStateKey k{m_ProgramKey, 0};
  if (!PackPipelineKey(CurrentPipelineState(), &k.pipeline)) return;
  if (!m_DrawStates.insert(k).second || m_ForcedProgram) return;
  ++m_WarmStats.newDrawStates;
  RecordDrawState(k);
}

void GlDevice9::ComputePixel() {
  const auto& rs = m_RenderStates;
  auto& v = m_PixelValues;
  ColorOf(rs[D3DRS_TEXTUREFACTOR], v.textureFactor);
  // Only the low byte of ALPHAREF is used, as a float in 0..255. For example, 0x180 gives 128.0.
  v.alphaRef = static_cast<float>(rs[D3DRS_ALPHAREF] & 0xFF);
  float c[4];
  ColorOf(rs[D3DRS_FOGCOLOR], c);
  // Only as many leading components as fogColor holds are copied. SendUniforms sends three (red,
  // green, blue), so the fog colour's alpha plays no part.
  std::memcpy(v.fogColor, c, sizeof v.fogColor);
  v.fogStart = AsFloat(rs[D3DRS_FOGSTART]);
  v.fogEnd = AsFloat(rs[D3DRS_FOGEND]);
  v.fogDensity = AsFloat(rs[D3DRS_FOGDENSITY]);
  // Bumping the version makes SendUniforms resend this group to every program on its next draw.
  ++m_Versions[kPixelUniforms];
}

void GlDevice9::ComputeTransform() {
  D3DMATRIX world, view, proj;
  GetTransform(D3DTS_WORLD, &world);
  GetTransform(D3DTS_VIEW, &view);
  GetTransform(D3DTS_PROJECTION, &proj);
  // Multiplies in Direct3D's row-vector order, so the product below is world, then view, then
  // projection.
  auto multiply = [](const D3DMATRIX& a, const D3DMATRIX& b) {
    D3DMATRIX r{};
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j)
        r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
    return r;
  };
  D3DMATRIX wvp = multiply(multiply(world, view), proj);
  auto& v = m_TransformValues;
  // The matrices stay row-major and are uploaded untransposed, so GLSL receives each Direct3D row
  // as a column.
  std::memcpy(v.wvp, &wvp._11, sizeof v.wvp);
  std::memcpy(v.world, &world._11, sizeof v.world);
  v.viewport[0] = static_cast<float>(m_Viewport.X);
  v.viewport[1] = static_cast<float>(m_Viewport.Y);
  v.viewport[2] = static_cast<float>(m_Viewport.Width);
  v.viewport[3] = static_cast<float>(m_Viewport.Height);
  // One pixel spans 2/width of clip space, so the offset is kPixelOffset pixels expressed in clip
  // units. For example, a width of 800 gives 2/800 = 0.0025 per pixel, multiplied by kPixelOffset.
  v.offset[0] = 2.0f * kPixelOffset / static_cast<float>(m_Viewport.Width);
  v.offset[1] = 2.0f * kPixelOffset / static_cast<float>(m_Viewport.Height);
  ++m_Versions[kTransformUniforms];
}

void GlDevice9::ComputeLighting() {
  auto& v = m_LightingValues;
  // Zeroing first leaves every unused slot, including its type, at zero. SendReferenceSwitches
  // relies on this when it sends all kMaxActiveLights types.
  v = {};
  ColorOf(m_RenderStates[D3DRS_AMBIENT], v.ambient);
  for (const auto& [index, slot] : m_Lights) {
    // A light of type 0 lights nothing; it takes no place among the eight.
    if (!slot.enabled || slot.light.Type == 0 || v.count == kMaxActiveLights) continue;
    // Slots are filled in the order m_Lights is walked, and bit n of the directional mask marks
    // slot n.
    const int n = v.count++;
    const D3DLIGHT9& l = slot.light;
    v.type[n] = static_cast<GLint>(l.Type);
    if (l.Type == D3DLIGHT_DIRECTIONAL) v.directional |= static_cast<std::uint8_t>(1u << n);
    // Each D3DCOLORVALUE is four floats (r, g, b, a), so 16 bytes fill one vec4 slot.
    std::memcpy(v.diffuse[n], &l.Diffuse, 16);
    std::memcpy(v.ambientOf[n], &l.Ambient, 16);
    // The device normalises a directional light's direction.
    float len = std::sqrt(l.Direction.x * l.Direction.x + l.Direction.y * l.Direction.y + l.Direction.z * l.Direction.z);
    // A zero-length direction is left at the zeros set above rather than divided by zero. For
    // example, (0, 0, 2) becomes (0, 0, 1).
    if (len > 0) {
      v.dir[n][0] = l.Direction.x / len;
      v.dir[n][1] = l.Direction.y / len;
      v.dir[n][2] = l.Direction.z / len;
    }
    v.pos[n][0] = l.Position.x;
    v.pos[n][1] = l.Position.y;
    v.pos[n][2] = l.Position.z;
    v.att[n][0] = l.Attenuation0;
    v.att[n][1] = l.Attenuation1;
    v.att[n][2] = l.Attenuation2;
    // The light's range travels in the fourth attenuation component.
    v.att[n][3] = l.Range;
  }
  ++m_Versions[kLightingUniforms];
}

void GlDevice9::SendUniforms(DeviceProgram& p) {
  // Each program keeps its own sent versions, so switching back to a program resends only the
  // groups that changed while it was unbound. With caching off, the versions are wiped and every
  // group goes out again.
  if (!m_StateCaching) p.sent = {};
  const ProgramUniforms& at = p.at;
  // A location below zero means the program has no such uniform. The group is still marked as
  // sent.
  if (p.sent[kTransformUniforms] != m_Versions[kTransformUniforms]) {
    const auto& v = m_TransformValues;
    if (at.wvp >= 0) glUniformMatrix4fv(at.wvp, 1, GL_FALSE, v.wvp);
    if (at.world >= 0) glUniformMatrix4fv(at.world, 1, GL_FALSE, v.world);
    if (at.viewport >= 0) glUniform4fv(at.viewport, 1, v.viewport);
    if (at.offset >= 0) glUniform2fv(at.offset, 1, v.offset);
    p.sent[kTransformUniforms] = m_Versions[kTransformUniforms];
  }
  if (p.sent[kLightingUniforms] != m_Versions[kLightingUniforms]) {
    const auto& v = m_LightingValues;
    // The light arrays are sized by the program's own light count, not by how many lights are
    // enabled. Material colours travel in the lighting group, so they go out only when its version
    // moves.
    const GLsizei n = p.lights;
    if (at.ambient >= 0) glUniform4fv(at.ambient, 1, v.ambient);
    if (at.matDiffuse >= 0) glUniform4fv(at.matDiffuse, 1, &m_Material.Diffuse.r);
    if (at.matAmbient >= 0) glUniform4fv(at.matAmbient, 1, &m_Material.Ambient.r);
    if (at.matEmissive >= 0) glUniform4fv(at.matEmissive, 1, &m_Material.Emissive.r);
    if (at.lightDiffuse >= 0) glUniform4fv(at.lightDiffuse, n, &v.diffuse[0][0]);
    if (at.lightAmbient >= 0) glUniform4fv(at.lightAmbient, n, &v.ambientOf[0][0]);
    if (at.lightDir >= 0) glUniform3fv(at.lightDir, n, &v.dir[0][0]);
    if (at.lightPos >= 0) glUniform3fv(at.lightPos, n, &v.pos[0][0]);
    if (at.lightAtt >= 0) glUniform4fv(at.lightAtt, n, &v.att[0][0]);
    p.sent[kLightingUniforms] = m_Versions[kLightingUniforms];
  }
  if (p.sent[kPixelUniforms] != m_Versions[kPixelUniforms]) {
    const auto& v = m_PixelValues;
    if (at.textureFactor >= 0) glUniform4fv(at.textureFactor, 1, v.textureFactor);
    if (at.alphaRef >= 0) glUniform1f(at.alphaRef, v.alphaRef);
    if (at.fogColor >= 0) glUniform3fv(at.fogColor, 1, v.fogColor);
    if (at.fogStart >= 0) glUniform1f(at.fogStart, v.fogStart);
    if (at.fogEnd >= 0) glUniform1f(at.fogEnd, v.fogEnd);
    if (at.fogDensity >= 0) glUniform1f(at.fogDensity, v.fogDensity);
    p.sent[kPixelUniforms] = m_Versions[kPixelUniforms];
  }
  // The reference switches ignore the versions and are sent on every draw.
  if (p.switches) SendReferenceSwitches(*p.switches);
}

// The reference program reads the raw Direct3D values, as the all-in-one shader always did.
void GlDevice9::SendReferenceSwitches(const ReferenceSwitches& at) {
  const auto& rs = m_RenderStates;
  const auto& st = m_StageStates[0];
  const FvfLayout& l = Layout();
  glUniform1i(at.pretransformed, l.pretransformed);
  glUniform1i(at.hasNormal, l.normal >= 0);
  glUniform1i(at.hasDiffuse, l.diffuse >= 0);
  glUniform1i(at.hasTex, l.texCoord0 >= 0);
  glUniform1i(at.lighting, rs[D3DRS_LIGHTING] != 0);
  glUniform1i(at.colorVertex, rs[D3DRS_COLORVERTEX] != 0);
  glUniform1i(at.diffuseSource, static_cast<GLint>(rs[D3DRS_DIFFUSEMATERIALSOURCE]));
  glUniform1i(at.ambientSource, static_cast<GLint>(rs[D3DRS_AMBIENTMATERIALSOURCE]));
  glUniform1i(at.emissiveSource, static_cast<GLint>(rs[D3DRS_EMISSIVEMATERIALSOURCE]));
  glUniform1iv(at.lightType, kMaxActiveLights, m_LightingValues.type);
  glUniform1i(at.texBound, m_Textures[0] != nullptr);
  glUniform1i(at.colorOp, static_cast<GLint>(st[D3DTSS_COLOROP]));
  glUniform1i(at.colorArg1, static_cast<GLint>(st[D3DTSS_COLORARG1]));
  glUniform1i(at.colorArg2, static_cast<GLint>(st[D3DTSS_COLORARG2]));
  glUniform1i(at.alphaOp, static_cast<GLint>(st[D3DTSS_ALPHAOP]));
  glUniform1i(at.alphaArg1, static_cast<GLint>(st[D3DTSS_ALPHAARG1]));
  glUniform1i(at.alphaArg2, static_cast<GLint>(st[D3DTSS_ALPHAARG2]));
  glUniform1i(at.alphaFunc, rs[D3DRS_ALPHATESTENABLE] ? static_cast<GLint>(rs[D3DRS_ALPHAFUNC]) : 0);
  glUniform1i(at.fogMode, rs[D3DRS_FOGENABLE] ? static_cast<GLint>(rs[D3DRS_FOGTABLEMODE]) : 0);
}

// Binds to texture unit 0, the unit InitGl made active, and binds 0 when no texture is set.
void GlDevice9::ApplyTexture() {
  GlTexture9* t = m_Textures[0];
  glBindTexture(GL_TEXTURE_2D, t ? t->GlName() : 0);
}

void GlDevice9::ApplySampler() {
  const auto& s = m_SamplerStates[0];
  // Anything at or above D3DTEXF_LINEAR, such as anisotropic filtering, counts as linear.
  bool magLinear = s[D3DSAMP_MAGFILTER] >= D3DTEXF_LINEAR;
  bool minLinear = s[D3DSAMP_MINFILTER] >= D3DTEXF_LINEAR;
  GLenum minFilter;
  // A NONE mip filter gives a filter without mipmaps, POINT picks the nearest level, and LINEAR or
  // anything else blends levels. For example, MINFILTER LINEAR with MIPFILTER POINT gives
  // GL_LINEAR_MIPMAP_NEAREST.
  switch (s[D3DSAMP_MIPFILTER]) {
    case D3DTEXF_NONE: minFilter = minLinear ? GL_LINEAR : GL_NEAREST; break;
    case D3DTEXF_POINT: minFilter = minLinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST; break;
    default: minFilter = minLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR; break;
  }
  glSamplerParameteri(m_Sampler, GL_TEXTURE_MAG_FILTER, magLinear ? GL_LINEAR : GL_NEAREST);
  glSamplerParameteri(m_Sampler, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(minFilter));
  glSamplerParameteri(m_Sampler, GL_TEXTURE_WRAP_S, static_cast<GLint>(AddressMode(s[D3DSAMP_ADDRESSU])));
  glSamplerParameteri(m_Sampler, GL_TEXTURE_WRAP_T, static_cast<GLint>(AddressMode(s[D3DSAMP_ADDRESSV])));
  float border[4];
  ColorOf(s[D3DSAMP_BORDERCOLOR], border);
  glSamplerParameterfv(m_Sampler, GL_TEXTURE_BORDER_COLOR, border);
  glSamplerParameterf(m_Sampler, GL_TEXTURE_LOD_BIAS, AsFloat(s[D3DSAMP_MIPMAPLODBIAS]));
  // MAXMIPLEVEL is the index of the most detailed level allowed, so it maps to the minimum LOD.
  // For example, 2 keeps levels 0 and 1 from being sampled.
  glSamplerParameterf(m_Sampler, GL_TEXTURE_MIN_LOD, static_cast<float>(s[D3DSAMP_MAXMIPLEVEL]));
}

void GlDevice9::ApplyViewport() {
  glViewport(static_cast<GLint>(m_Viewport.X), static_cast<GLint>(m_Viewport.Y),
             static_cast<GLsizei>(m_Viewport.Width), static_cast<GLsizei>(m_Viewport.Height));
  // MinZ and MaxZ map the viewport's depth range straight onto OpenGL's window depth range.
  glDepthRange(m_Viewport.MinZ, m_Viewport.MaxZ);
}

// Expects a render target to be set, since it is dereferenced without a check. Passing 0 for the
// depth name detaches any earlier depth buffer.
void GlDevice9::ApplyTarget() {
  glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
  GlTexture9* colour = m_RenderTarget->Texture();
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour->GlName(), 0);
  GLuint depth = m_DepthStencil ? m_DepthStencil->GlRenderbuffer() : 0;
  bool stencil = m_DepthStencil && m_DepthStencil->HasStencil();
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
  // A format with stencil shares one renderbuffer between the depth and stencil attachments.
  // Without stencil, the stencil attachment is cleared.
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, stencil ? depth : 0);
  // The texture binding may have changed while the target was made.
  m_Dirty |= kTexture;
  glBindTexture(GL_TEXTURE_2D, m_Textures[0] ? m_Textures[0]->GlName() : 0);
}

void GlDevice9::NoteStencilWrites() {
  const auto& rs = m_RenderStates;
  // Tells the depth-stencil surface that its stencil may change, but only when a draw could really
  // write it. That needs the test on, a surface with stencil, a write mask with a bit in the low
  // byte (0x100, for example, counts as none), and at least one operation other than KEEP.
  if (!rs[D3DRS_STENCILENABLE] || !m_DepthStencil || !m_DepthStencil->HasStencil()) return;
  if (!(rs[D3DRS_STENCILWRITEMASK] & 0xFF)) return;
  if (rs[D3DRS_STENCILFAIL] == D3DSTENCILOP_KEEP && rs[D3DRS_STENCILZFAIL] == D3DSTENCILOP_KEEP &&
      rs[D3DRS_STENCILPASS] == D3DSTENCILOP_KEEP)
    return;
  m_DepthStencil->NoteStencilWritten();
}

// The pointers refer to the caller's memory and are consumed by the draw call that follows, so
// they are set on every draw even when the format is unchanged.
void GlDevice9::BindVertices(const void* data, UINT stride) {
  const FvfLayout& l = Layout();
  const auto* base = static_cast<const std::uint8_t*>(data);
  const auto s = static_cast<GLsizei>(stride);
  // Pretransformed vertices carry four position floats (x, y, z, rhw). A layout with no position
  // offset reads from the start of each vertex.
  glVertexAttribPointer(kPosition, l.pretransformed ? 4 : 3, GL_FLOAT, GL_FALSE, s,
                        base + (l.position < 0 ? 0 : l.position));
  if (l.normal >= 0) glVertexAttribPointer(kNormal, 3, GL_FLOAT, GL_FALSE, s, base + l.normal);
  // D3DCOLOR bytes are B, G, R, A in memory.
  if (l.diffuse >= 0) glVertexAttribPointer(kColor, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, s, base + l.diffuse);
  if (l.texCoord0 >= 0)
    glVertexAttribPointer(kTexCoord, l.texCoord0Size < 2 ? 1 : 2, GL_FLOAT, GL_FALSE, s, base + l.texCoord0);
  const unsigned wanted = 1u << kPosition | (l.normal >= 0 ? 1u << kNormal : 0) |
                          (l.diffuse >= 0 ? 1u << kColor : 0) | (l.texCoord0 >= 0 ? 1u << kTexCoord : 0);
  // Arrays are switched only when the format changes (each switch makes Mesa validate the
  // vertex state again). An absent field reads as the platform has it: a missing colour is
  // white, a missing normal or coordinate zero. Drawing from an array leaves that attribute's
  // value undefined, so it is set again whenever its array is switched off.
  const unsigned changed = m_StateCaching ? wanted ^ m_VertexArrays : 0xFu;
  for (GLuint a = kPosition; a <= kTexCoord; ++a) {
    if (!(changed >> a & 1u)) continue;
    if (wanted >> a & 1u) {
      glEnableVertexAttribArray(a);
    } else {
      glDisableVertexAttribArray(a);
      if (a == kColor) glVertexAttrib4f(a, 1, 1, 1, 1);
      else glVertexAttrib4f(a, 0, 0, 0, 1);
    }
  }
  m_VertexArrays = wanted;
}

HRESULT GlDevice9::DrawPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT PrimitiveCount,
                                   const void* pVertexStreamZeroData, UINT VertexStreamZeroStride) {
  UINT vertices = VerticesForPrimitives(PrimitiveType, PrimitiveCount);
  // A null pointer, a zero stride or a count that gives no vertices is rejected before any state
  // is touched.
  if (!pVertexStreamZeroData || vertices == 0 || VertexStreamZeroStride == 0) return D3DERR_INVALIDCALL;
  // Flush must come first so the program and state are in place. NoteStencilWrites reads the same
  // render states, and the vertex pointers are bound last, just before the draw.
  Flush();
  NoteStencilWrites();
  BindVertices(pVertexStreamZeroData, VertexStreamZeroStride);
  glDrawArrays(PrimitiveMode(PrimitiveType), 0, static_cast<GLsizei>(vertices));
  return D3D_OK;
}

HRESULT GlDevice9::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT MinVertexIndex, UINT NumVertices,
                                          UINT PrimitiveCount, const void* pIndexData, D3DFORMAT IndexDataFormat,
                                          const void* pVertexStreamZeroData, UINT VertexStreamZeroStride) {
  UINT indices = VerticesForPrimitives(PrimitiveType, PrimitiveCount);
  // Rejecting a zero NumVertices also keeps the range's upper bound below from wrapping around.
  if (!pVertexStreamZeroData || !pIndexData || indices == 0 || NumVertices == 0 || VertexStreamZeroStride == 0)
    return D3DERR_INVALIDCALL;
  if (IndexDataFormat != D3DFMT_INDEX16 && IndexDataFormat != D3DFMT_INDEX32) return D3DERR_INVALIDCALL;
  Flush();
  NoteStencilWrites();
  BindVertices(pVertexStreamZeroData, VertexStreamZeroStride);
  // The range is a hint to OpenGL spanning MinVertexIndex to MinVertexIndex + NumVertices - 1. For
  // example, 10 and 4 give indices 10 to 13. The indices are read directly from the caller's
  // pointer.
  glDrawRangeElements(PrimitiveMode(PrimitiveType), MinVertexIndex, MinVertexIndex + NumVertices - 1,
                      static_cast<GLsizei>(indices),
                      IndexDataFormat == D3DFMT_INDEX16 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT, pIndexData);
  return D3D_OK;
}

}  // namespace compat
