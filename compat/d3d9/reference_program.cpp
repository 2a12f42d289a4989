// The all-in-one fixed-function program: one shader that branches on uniforms for every
// choice. The device no longer draws with it; it stays as the reference that the generated
// programs are compared with, pixel for pixel (see test_hooks.h).
#include "compat/d3d9/program_source.h"

namespace compat {
namespace {

// Each choice a generated vertex shader compiles in is a uniform here. Lighting runs only when
// uLighting is set and uPretransformed is not, as in ChooseProgram. Source takes the vertex colour
// only for a source of 1 with uColorVertex and uHasDiffuse. The light loop covers all eight
// entries, skips type 0 and lights types 1 and 2 alike. %OFFSET% is a placeholder that
// ReferenceVertexShader fills.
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

// The stage uniforms carry raw D3DTOP and D3DTA values. Combine handles ops 2..10, and a colour op
// of 1 skips both stages. In an argument, the low four bits select 2 for the texture, 3 for the
// factor and anything else for vColor; 16 complements and 32 replicates. An unbound texture reads
// as white, and SelectsMissingTexture skips select-only stages, which are the two cases
// ReduceStage folds. uAlphaFunc 0 passes every fragment.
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

}  // namespace

std::string ReferenceVertexShader() {
  std::string vs = kVertexShader;
  // Writes std::to_string(kPixelOffset), the same text Offset() writes, so both programs compile
  // an identical constant; 8 is the length of "%OFFSET%".
  vs.replace(vs.find("%OFFSET%"), 8, std::to_string(kPixelOffset));
  return vs;
}

// The fragment shader has no placeholders, so it is returned as written.
std::string ReferenceFragmentShader() { return kFragmentShader; }

}  // namespace compat
