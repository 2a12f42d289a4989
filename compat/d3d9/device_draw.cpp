// The fixed-function pipeline as one shader, the per-draw Flush of dirty state groups, and the
// user-pointer draws (one OpenGL draw from the caller's arrays each).
#include <cmath>
#include <cstring>

#include "compat/d3d9/gl_device.h"
#include "compat/d3d9/gl_garbage.h"
#include "compat/d3d9/gl_program.h"
#include "compat/d3d9/surface.h"
#include "compat/d3d9/texture.h"

namespace compat {
namespace {


// Positions move by this much less than half a pixel so that pixel centres lie on integer
// coordinates as in Direct3D 9, and an edge that falls exactly on a centre includes the pixels
// to its right and below (the top-left rule) whatever OpenGL's own tie rule is.
constexpr float kPixelOffset = 0.5f - 1.0f / 64.0f;

const char* const kVertexShader = R"(#version 130
in vec4 aPosition;
in vec3 aNormal;
in vec4 aColor;
in vec2 aTexCoord;

uniform bool uPretransformed;
uniform vec4 uViewport;      // x, y, width, height in pixels
uniform vec2 uOffset;        // pixel-centre shift in normalised device units
uniform mat4 uWorldViewProj; // row-vector matrices uploaded as they are: M^T in GLSL terms
uniform mat4 uWorld;

uniform bool uLighting;
uniform bool uHasNormal;
uniform bool uHasDiffuse;
uniform bool uColorVertex;
uniform int uDiffuseSource;
uniform int uAmbientSource;
uniform int uEmissiveSource;
uniform vec4 uAmbient;
uniform vec4 uMatDiffuse;
uniform vec4 uMatAmbient;
uniform vec4 uMatEmissive;
uniform int uLightType[8];   // 0 off, 1 point, 2 spot, 3 directional
uniform vec4 uLightDiffuse[8];
uniform vec4 uLightAmbient[8];
uniform vec3 uLightDir[8];   // normalised, world space
uniform vec3 uLightPos[8];
uniform vec4 uLightAtt[8];   // attenuation 0, 1, 2, range

out vec4 vColor;
out vec2 vTexCoord;
out float vDepth;

vec4 Source(int source, vec4 material) {
  if (uColorVertex && uHasDiffuse && source == 1) return aColor;
  return material;
}

void main() {
  vec4 clip;
  if (uPretransformed) {
    float w = aPosition.w != 0.0 ? 1.0 / aPosition.w : 1.0;
    vec2 ndc = (aPosition.xy - uViewport.xy + vec2(%OFFSET%)) / uViewport.zw * 2.0 - 1.0;
    clip = vec4(ndc * w, (aPosition.z * 2.0 - 1.0) * w, w);
  } else {
    clip = uWorldViewProj * vec4(aPosition.xyz, 1.0);
    // Direct3D's y-up clip space onto the top-row-first image, its 0..w depth onto -w..w, and
    // its pixel centres.
    clip.y = -clip.y;
    clip.xy += uOffset * clip.w;
    clip.z = 2.0 * clip.z - clip.w;
  }
  gl_Position = clip;
  vDepth = clip.w;
  vTexCoord = aTexCoord;

  if (uLighting && !uPretransformed) {
    vec4 diffuseM = Source(uDiffuseSource, uMatDiffuse);
    vec4 ambientM = Source(uAmbientSource, uMatAmbient);
    vec4 emissiveM = Source(uEmissiveSource, uMatEmissive);
    vec3 n = uHasNormal ? mat3(uWorld) * aNormal : vec3(0.0);
    vec3 p = (uWorld * vec4(aPosition.xyz, 1.0)).xyz;
    vec3 ambient = uAmbient.rgb;
    vec3 diffuse = vec3(0.0);
    for (int i = 0; i < 8; ++i) {
      if (uLightType[i] == 0) continue;
      vec3 l;
      float attenuation = 1.0;
      if (uLightType[i] == 3) {
        l = -uLightDir[i];
      } else {
        vec3 d = uLightPos[i] - p;
        float distance = length(d);
        if (distance > uLightAtt[i].w) continue;
        l = distance > 0.0 ? d / distance : vec3(0.0);
        float a = uLightAtt[i].x + uLightAtt[i].y * distance + uLightAtt[i].z * distance * distance;
        attenuation = a > 0.0 ? 1.0 / a : 1.0;
      }
      ambient += uLightAmbient[i].rgb * attenuation;
      diffuse += uLightDiffuse[i].rgb * max(dot(n, l), 0.0) * attenuation;
    }
    vColor = vec4(clamp(emissiveM.rgb + ambientM.rgb * ambient + diffuseM.rgb * diffuse, 0.0, 1.0),
                  clamp(diffuseM.a, 0.0, 1.0));
  } else {
    vColor = uHasDiffuse ? aColor : vec4(1.0);
  }
}
)";

const char* const kFragmentShader = R"(#version 130
in vec4 vColor;
in vec2 vTexCoord;
in float vDepth;

uniform sampler2D uTexture;
uniform bool uTexBound;
uniform bool uHasTex;
uniform int uColorOp;
uniform int uColorArg1;
uniform int uColorArg2;
uniform int uAlphaOp;
uniform int uAlphaArg1;
uniform int uAlphaArg2;
uniform vec4 uTextureFactor;
uniform int uAlphaFunc;      // 0 when the alpha test is off
uniform float uAlphaRef;     // 0..255
uniform int uFogMode;        // 0 off, 1 exp, 2 exp2, 3 linear
uniform vec3 uFogColor;
uniform float uFogStart;
uniform float uFogEnd;
uniform float uFogDensity;

out vec4 fragColor;

vec4 Arg(int arg, vec4 tex) {
  int which = arg & 15;
  vec4 v = which == 2 ? tex : which == 3 ? uTextureFactor : vColor;  // diffuse and current alike
  if ((arg & 32) != 0) v = vec4(v.a);
  if ((arg & 16) != 0) v = 1.0 - v;
  return v;
}

bool SelectsMissingTexture(int op, int arg1, int arg2) {
  return !uTexBound && ((op == 2 && (arg1 & 15) == 2) || (op == 3 && (arg2 & 15) == 2));
}

vec4 Combine(int op, vec4 a, vec4 b) {
  if (op == 2) return a;
  if (op == 3) return b;
  if (op == 4) return a * b;
  if (op == 5) return 2.0 * a * b;
  if (op == 6) return 4.0 * a * b;
  if (op == 7) return a + b;
  if (op == 8) return a + b - 0.5;
  if (op == 9) return 2.0 * (a + b - 0.5);
  if (op == 10) return a - b;
  return vColor;
}

bool Passes(int func, float value, float reference) {
  if (func == 1) return false;
  if (func == 2) return value < reference;
  if (func == 3) return value == reference;
  if (func == 4) return value <= reference;
  if (func == 5) return value > reference;
  if (func == 6) return value != reference;
  if (func == 7) return value >= reference;
  return true;
}

void main() {
  // Without a texture the texture argument reads as opaque white, so that modulating it gives
  // the vertex colour; a stage that only selects it passes the current colour on.
  vec4 tex = uTexBound ? texture(uTexture, uHasTex ? vTexCoord : vec2(0.0)) : vec4(1.0);
  vec4 color = vColor;
  if (uColorOp != 1) {
    if (!SelectsMissingTexture(uColorOp, uColorArg1, uColorArg2))
      color.rgb = Combine(uColorOp, Arg(uColorArg1, tex), Arg(uColorArg2, tex)).rgb;
    if (uAlphaOp != 1 && !SelectsMissingTexture(uAlphaOp, uAlphaArg1, uAlphaArg2))
      color.a = Combine(uAlphaOp, Arg(uAlphaArg1, tex), Arg(uAlphaArg2, tex)).a;
  }
  color = clamp(color, 0.0, 1.0);
  if (uAlphaFunc != 0 && !Passes(uAlphaFunc, floor(color.a * 255.0 + 0.5), uAlphaRef)) discard;
  if (uFogMode != 0) {
    float f = 1.0;
    if (uFogMode == 3) f = uFogEnd != uFogStart ? (uFogEnd - vDepth) / (uFogEnd - uFogStart) : 1.0;
    else if (uFogMode == 1) f = exp(-uFogDensity * vDepth);
    else f = exp(-(uFogDensity * vDepth) * (uFogDensity * vDepth));
    color.rgb = mix(uFogColor, color.rgb, clamp(f, 0.0, 1.0));
  }
  fragColor = color;
}
)";

float AsFloat(DWORD v) {
  float f;
  std::memcpy(&f, &v, 4);
  return f;
}

void ColorOf(D3DCOLOR c, float out[4]) {
  out[0] = ((c >> 16) & 0xFF) / 255.0f;
  out[1] = ((c >> 8) & 0xFF) / 255.0f;
  out[2] = (c & 0xFF) / 255.0f;
  out[3] = ((c >> 24) & 0xFF) / 255.0f;
}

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

GLenum BlendOp(DWORD op) {
  switch (op) {
    case D3DBLENDOP_SUBTRACT: return GL_FUNC_SUBTRACT;
    case D3DBLENDOP_REVSUBTRACT: return GL_FUNC_REVERSE_SUBTRACT;
    case D3DBLENDOP_MIN: return GL_MIN;
    case D3DBLENDOP_MAX: return GL_MAX;
    default: return GL_FUNC_ADD;
  }
}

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

GLenum AddressMode(DWORD a) {
  switch (a) {
    case D3DTADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
    case D3DTADDRESS_MIRRORONCE: return GL_MIRROR_CLAMP_TO_EDGE;
    default: return GL_REPEAT;
  }
}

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

bool GlDevice9::InitGl(const char** error) {
  std::string vs = kVertexShader;
  std::string offset = std::to_string(kPixelOffset);
  vs.replace(vs.find("%OFFSET%"), 8, offset);
  static std::string message;
  message.clear();
  m_Program = BuildProgram(vs, kFragmentShader, &message);
  if (!m_Program) {
    *error = message.c_str();
    return false;
  }
  glUseProgram(m_Program);
  auto u = [this](const char* name) { return glGetUniformLocation(m_Program, name); };
  m_U = Uniforms{u("uPretransformed"), u("uViewport"), u("uOffset"), u("uWorldViewProj"), u("uWorld"),
                 u("uLighting"), u("uHasNormal"), u("uHasDiffuse"), u("uHasTex"), u("uColorVertex"),
                 u("uDiffuseSource"), u("uAmbientSource"), u("uEmissiveSource"), u("uAmbient"),
                 u("uMatDiffuse"), u("uMatAmbient"), u("uMatEmissive"), u("uLightType"), u("uLightDiffuse"),
                 u("uLightAmbient"), u("uLightDir"), u("uLightPos"), u("uLightAtt"), u("uTexBound"),
                 u("uColorOp"), u("uColorArg1"), u("uColorArg2"), u("uAlphaOp"), u("uAlphaArg1"),
                 u("uAlphaArg2"), u("uTextureFactor"), u("uAlphaFunc"), u("uAlphaRef"), u("uFogMode"),
                 u("uFogColor"), u("uFogStart"), u("uFogEnd"), u("uFogDensity"), u("uTexture")};
  glUniform1i(m_U.texture, 0);
  glGenFramebuffers(1, &m_Framebuffer);
  glGenSamplers(1, &m_Sampler);
  glBindSampler(0, m_Sampler);
  glActiveTexture(GL_TEXTURE0);
  glDisable(GL_DITHER);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  return true;
}

void GlDevice9::Flush() {
  CollectGlGarbage();
  std::uint32_t dirty = m_StateCaching ? m_Dirty : static_cast<std::uint32_t>(kAll);
  // Textures made on other threads, or changed through LockRect, upload on use.
  if (m_Textures[0]) dirty |= kTexture;
  if (dirty & kTarget) ApplyTarget();
  if (dirty & kViewport) ApplyViewport();
  if (dirty & kBlend) ApplyBlend();
  if (dirty & kDepth) ApplyDepth();
  if (dirty & kStencil) ApplyStencil();
  if (dirty & kRaster) ApplyRaster();
  if (dirty & kColorMask) ApplyColorMask();
  if (dirty & kPixel) ApplyPixel();
  if (dirty & kTransform) ApplyTransform();
  if (dirty & kLighting) ApplyLighting();
  if (dirty & kTexture) ApplyTexture();
  if (dirty & kSampler) ApplySampler();
  m_Dirty = 0;
}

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
  if (rs[D3DRS_ZENABLE] && hasDepth) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(CompareFunc(rs[D3DRS_ZFUNC]));
  } else {
    glDisable(GL_DEPTH_TEST);
  }
  glDepthMask(rs[D3DRS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);
}

void GlDevice9::ApplyStencil() {
  const auto& rs = m_RenderStates;
  if (rs[D3DRS_STENCILENABLE] && m_DepthStencil && m_DepthStencil->HasStencil()) glEnable(GL_STENCIL_TEST);
  else glDisable(GL_STENCIL_TEST);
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
  switch (m_RenderStates[D3DRS_FILLMODE]) {
    case D3DFILL_POINT: glPolygonMode(GL_FRONT_AND_BACK, GL_POINT); break;
    case D3DFILL_WIREFRAME: glPolygonMode(GL_FRONT_AND_BACK, GL_LINE); break;
    default: glPolygonMode(GL_FRONT_AND_BACK, GL_FILL); break;
  }
}

void GlDevice9::ApplyColorMask() {
  DWORD m = m_RenderStates[D3DRS_COLORWRITEENABLE];
  // A target without alpha keeps reading alpha 1: its alpha is never written.
  bool alpha = (m & 8) && m_RenderTarget && m_RenderTarget->Texture()->HasAlpha();
  glColorMask((m & 1) != 0, (m & 2) != 0, (m & 4) != 0, alpha);
}

void GlDevice9::ApplyPixel() {
  const auto& rs = m_RenderStates;
  const auto& st = m_StageStates[0];
  glUniform1i(m_U.texBound, m_Textures[0] != nullptr);
  glUniform1i(m_U.colorOp, static_cast<GLint>(st[D3DTSS_COLOROP]));
  glUniform1i(m_U.colorArg1, static_cast<GLint>(st[D3DTSS_COLORARG1]));
  glUniform1i(m_U.colorArg2, static_cast<GLint>(st[D3DTSS_COLORARG2]));
  glUniform1i(m_U.alphaOp, static_cast<GLint>(st[D3DTSS_ALPHAOP]));
  glUniform1i(m_U.alphaArg1, static_cast<GLint>(st[D3DTSS_ALPHAARG1]));
  glUniform1i(m_U.alphaArg2, static_cast<GLint>(st[D3DTSS_ALPHAARG2]));
  float c[4];
  ColorOf(rs[D3DRS_TEXTUREFACTOR], c);
  glUniform4fv(m_U.textureFactor, 1, c);
  glUniform1i(m_U.alphaFunc, rs[D3DRS_ALPHATESTENABLE] ? static_cast<GLint>(rs[D3DRS_ALPHAFUNC]) : 0);
  glUniform1f(m_U.alphaRef, static_cast<float>(rs[D3DRS_ALPHAREF] & 0xFF));
  glUniform1i(m_U.fogMode, rs[D3DRS_FOGENABLE] ? static_cast<GLint>(rs[D3DRS_FOGTABLEMODE]) : 0);
  ColorOf(rs[D3DRS_FOGCOLOR], c);
  glUniform3fv(m_U.fogColor, 1, c);
  glUniform1f(m_U.fogStart, AsFloat(rs[D3DRS_FOGSTART]));
  glUniform1f(m_U.fogEnd, AsFloat(rs[D3DRS_FOGEND]));
  glUniform1f(m_U.fogDensity, AsFloat(rs[D3DRS_FOGDENSITY]));
}

void GlDevice9::ApplyTransform() {
  D3DMATRIX world, view, proj;
  GetTransform(D3DTS_WORLD, &world);
  GetTransform(D3DTS_VIEW, &view);
  GetTransform(D3DTS_PROJECTION, &proj);
  auto multiply = [](const D3DMATRIX& a, const D3DMATRIX& b) {
    D3DMATRIX r{};
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j)
        r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
    return r;
  };
  D3DMATRIX wvp = multiply(multiply(world, view), proj);
  glUniformMatrix4fv(m_U.wvp, 1, GL_FALSE, &wvp._11);
  glUniformMatrix4fv(m_U.world, 1, GL_FALSE, &world._11);
  glUniform4f(m_U.viewport, static_cast<float>(m_Viewport.X), static_cast<float>(m_Viewport.Y),
              static_cast<float>(m_Viewport.Width), static_cast<float>(m_Viewport.Height));
  glUniform2f(m_U.offset, 2.0f * kPixelOffset / static_cast<float>(m_Viewport.Width),
              2.0f * kPixelOffset / static_cast<float>(m_Viewport.Height));
}

void GlDevice9::ApplyLighting() {
  const auto& rs = m_RenderStates;
  glUniform1i(m_U.lighting, rs[D3DRS_LIGHTING] != 0);
  glUniform1i(m_U.colorVertex, rs[D3DRS_COLORVERTEX] != 0);
  glUniform1i(m_U.diffuseSource, static_cast<GLint>(rs[D3DRS_DIFFUSEMATERIALSOURCE]));
  glUniform1i(m_U.ambientSource, static_cast<GLint>(rs[D3DRS_AMBIENTMATERIALSOURCE]));
  glUniform1i(m_U.emissiveSource, static_cast<GLint>(rs[D3DRS_EMISSIVEMATERIALSOURCE]));
  float c[4];
  ColorOf(rs[D3DRS_AMBIENT], c);
  glUniform4fv(m_U.ambient, 1, c);
  glUniform4fv(m_U.matDiffuse, 1, &m_Material.Diffuse.r);
  glUniform4fv(m_U.matAmbient, 1, &m_Material.Ambient.r);
  glUniform4fv(m_U.matEmissive, 1, &m_Material.Emissive.r);
  GLint type[kMaxActiveLights] = {};
  float diffuse[kMaxActiveLights][4] = {}, ambient[kMaxActiveLights][4] = {};
  float dir[kMaxActiveLights][3] = {}, pos[kMaxActiveLights][3] = {}, att[kMaxActiveLights][4] = {};
  int n = 0;
  for (const auto& [index, slot] : m_Lights) {
    if (!slot.enabled || n == kMaxActiveLights) continue;
    const D3DLIGHT9& l = slot.light;
    type[n] = static_cast<GLint>(l.Type);
    std::memcpy(diffuse[n], &l.Diffuse, 16);
    std::memcpy(ambient[n], &l.Ambient, 16);
    // The device normalises a directional light's direction.
    float len = std::sqrt(l.Direction.x * l.Direction.x + l.Direction.y * l.Direction.y + l.Direction.z * l.Direction.z);
    if (len > 0) {
      dir[n][0] = l.Direction.x / len;
      dir[n][1] = l.Direction.y / len;
      dir[n][2] = l.Direction.z / len;
    }
    pos[n][0] = l.Position.x;
    pos[n][1] = l.Position.y;
    pos[n][2] = l.Position.z;
    att[n][0] = l.Attenuation0;
    att[n][1] = l.Attenuation1;
    att[n][2] = l.Attenuation2;
    att[n][3] = l.Range;
    ++n;
  }
  glUniform1iv(m_U.lightType, kMaxActiveLights, type);
  glUniform4fv(m_U.lightDiffuse, kMaxActiveLights, &diffuse[0][0]);
  glUniform4fv(m_U.lightAmbient, kMaxActiveLights, &ambient[0][0]);
  glUniform3fv(m_U.lightDir, kMaxActiveLights, &dir[0][0]);
  glUniform3fv(m_U.lightPos, kMaxActiveLights, &pos[0][0]);
  glUniform4fv(m_U.lightAtt, kMaxActiveLights, &att[0][0]);
}

void GlDevice9::ApplyTexture() {
  GlTexture9* t = m_Textures[0];
  glBindTexture(GL_TEXTURE_2D, t ? t->GlName() : 0);
}

void GlDevice9::ApplySampler() {
  const auto& s = m_SamplerStates[0];
  bool magLinear = s[D3DSAMP_MAGFILTER] >= D3DTEXF_LINEAR;
  bool minLinear = s[D3DSAMP_MINFILTER] >= D3DTEXF_LINEAR;
  GLenum minFilter;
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
  glSamplerParameterf(m_Sampler, GL_TEXTURE_MIN_LOD, static_cast<float>(s[D3DSAMP_MAXMIPLEVEL]));
}

void GlDevice9::ApplyViewport() {
  glViewport(static_cast<GLint>(m_Viewport.X), static_cast<GLint>(m_Viewport.Y),
             static_cast<GLsizei>(m_Viewport.Width), static_cast<GLsizei>(m_Viewport.Height));
  glDepthRange(m_Viewport.MinZ, m_Viewport.MaxZ);
}

void GlDevice9::ApplyTarget() {
  glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
  GlTexture9* colour = m_RenderTarget->Texture();
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour->GlName(), 0);
  GLuint depth = m_DepthStencil ? m_DepthStencil->GlRenderbuffer() : 0;
  bool stencil = m_DepthStencil && m_DepthStencil->HasStencil();
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, stencil ? depth : 0);
  // The texture binding may have changed while the target was made.
  m_Dirty |= kTexture;
  glBindTexture(GL_TEXTURE_2D, m_Textures[0] ? m_Textures[0]->GlName() : 0);
}

void GlDevice9::BindVertices(const void* data, UINT stride) {
  if (m_LayoutFvf != m_Fvf) {
    m_Layout = DescribeFvf(m_Fvf);
    m_LayoutFvf = m_Fvf;
  }
  const FvfLayout& l = m_Layout;
  const auto* base = static_cast<const std::uint8_t*>(data);
  bool newFormat = m_UniformFvf != m_Fvf || !m_StateCaching;
  if (newFormat) {
    glUniform1i(m_U.pretransformed, l.pretransformed);
    glUniform1i(m_U.hasNormal, l.normal >= 0);
    glUniform1i(m_U.hasDiffuse, l.diffuse >= 0);
    glUniform1i(m_U.hasTex, l.texCoord0 >= 0);
    m_UniformFvf = m_Fvf;
  }
  glVertexAttribPointer(kPosition, l.pretransformed ? 4 : 3, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(stride),
                        base + (l.position < 0 ? 0 : l.position));
  glEnableVertexAttribArray(kPosition);
  if (l.normal >= 0) {
    glVertexAttribPointer(kNormal, 3, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(stride), base + l.normal);
    glEnableVertexAttribArray(kNormal);
  } else {
    glDisableVertexAttribArray(kNormal);
    glVertexAttrib3f(kNormal, 0, 0, 0);
  }
  if (l.diffuse >= 0) {
    // D3DCOLOR bytes are B, G, R, A in memory.
    glVertexAttribPointer(kColor, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, static_cast<GLsizei>(stride), base + l.diffuse);
    glEnableVertexAttribArray(kColor);
  } else {
    glDisableVertexAttribArray(kColor);
    glVertexAttrib4f(kColor, 1, 1, 1, 1);
  }
  if (l.texCoord0 >= 0) {
    glVertexAttribPointer(kTexCoord, l.texCoord0Size < 2 ? 1 : 2, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(stride),
                          base + l.texCoord0);
    glEnableVertexAttribArray(kTexCoord);
  } else {
    glDisableVertexAttribArray(kTexCoord);
    glVertexAttrib2f(kTexCoord, 0, 0);
  }
}

HRESULT GlDevice9::DrawPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT PrimitiveCount,
                                   const void* pVertexStreamZeroData, UINT VertexStreamZeroStride) {
  UINT vertices = VerticesForPrimitives(PrimitiveType, PrimitiveCount);
  if (!pVertexStreamZeroData || vertices == 0 || VertexStreamZeroStride == 0) return D3DERR_INVALIDCALL;
  Flush();
  BindVertices(pVertexStreamZeroData, VertexStreamZeroStride);
  glDrawArrays(PrimitiveMode(PrimitiveType), 0, static_cast<GLsizei>(vertices));
  return D3D_OK;
}

HRESULT GlDevice9::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT MinVertexIndex, UINT NumVertices,
                                          UINT PrimitiveCount, const void* pIndexData, D3DFORMAT IndexDataFormat,
                                          const void* pVertexStreamZeroData, UINT VertexStreamZeroStride) {
  UINT indices = VerticesForPrimitives(PrimitiveType, PrimitiveCount);
  if (!pVertexStreamZeroData || !pIndexData || indices == 0 || NumVertices == 0 || VertexStreamZeroStride == 0)
    return D3DERR_INVALIDCALL;
  if (IndexDataFormat != D3DFMT_INDEX16 && IndexDataFormat != D3DFMT_INDEX32) return D3DERR_INVALIDCALL;
  Flush();
  BindVertices(pVertexStreamZeroData, VertexStreamZeroStride);
  glDrawRangeElements(PrimitiveMode(PrimitiveType), MinVertexIndex, MinVertexIndex + NumVertices - 1,
                      static_cast<GLsizei>(indices),
                      IndexDataFormat == D3DFMT_INDEX16 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT, pIndexData);
  return D3D_OK;
}

}  // namespace compat
