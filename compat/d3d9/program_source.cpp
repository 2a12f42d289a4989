// The generator of fixed-function programs. Each computes exactly what the reference program
// computes for the same state, in the same order of operations, so that the pictures match to
// the bit; only the branches on uniforms are gone.
#include "compat/d3d9/program_source.h"

namespace compat {
namespace {

// std::to_string prints six decimals, and 0.5 - 1/64 = 0.484375 exactly, so the constant appears
// in full; ReferenceVertexShader inserts the same text.
std::string Offset() { return std::to_string(kPixelOffset); }

// These match the reference's Arg: the source, then the alpha replicate, then the complement.
// "vec4(1.0)" is the white that the reference reads for an unbound texture.
std::string ArgExpr(const StageArg& a) {
  static const char* const kSources[] = {"vColor", "vec4(1.0)", "tex", "uTextureFactor"};
  std::string v = kSources[static_cast<int>(a.source)];
  if (a.alphaReplicate) v = "vec4(" + v + ".a)";
  if (a.complement) v = "(1.0 - " + v + ")";
  return v;
}

// Each formula follows the reference's Combine term for term, so floating results agree. The outer
// parentheses keep precedence when the caller appends ".rgb" or ".a".
std::string StageExpr(const StageChoice& s) {
  const std::string a = ArgExpr(s.arg1), b = ArgExpr(s.arg2);
  switch (s.op) {
    case D3DTOP_SELECTARG1: return a;
    case D3DTOP_MODULATE: return "(" + a + " * " + b + ")";
    case D3DTOP_MODULATE2X: return "(2.0 * " + a + " * " + b + ")";
    case D3DTOP_MODULATE4X: return "(4.0 * " + a + " * " + b + ")";
    case D3DTOP_ADD: return "(" + a + " + " + b + ")";
    case D3DTOP_ADDSIGNED: return "(" + a + " + " + b + " - 0.5)";
    case D3DTOP_ADDSIGNED2X: return "(2.0 * (" + a + " + " + b + " - 0.5))";
    case D3DTOP_SUBTRACT: return "(" + a + " - " + b + ")";
    default: return "vColor";
  }
}

// Callers reach this only for LESS..GREATEREQUAL, because NEVER is emitted as a plain discard; the
// default therefore stands for GREATEREQUAL.
const char* Comparison(DWORD func) {
  switch (func) {
    case D3DCMP_LESS: return "<";
    case D3DCMP_EQUAL: return "==";
    case D3DCMP_LESSEQUAL: return "<=";
    case D3DCMP_GREATER: return ">";
    case D3DCMP_NOTEQUAL: return "!=";
    default: return ">=";
  }
}

// Multiplies by an attenuation of 1.0 anyway, so that the operations are the same ones the
// reference loop performs for a directional light.
std::string DirectionalLight(const std::string& i) {
  return "  {\n"
         "    vec3 l = -uLightDir[" + i + "];\n"
         "    float attenuation = 1.0;\n"
         "    ambient += uLightAmbient[" + i + "].rgb * attenuation;\n"
         "    diffuse += uLightDiffuse[" + i + "].rgb * max(dot(n, l), 0.0) * attenuation;\n"
         "  }\n";
}

// Point and spot lights are lit alike: by distance, within the range, without a cone.
std::string PositionalLight(const std::string& i) {
  // Tests "!(distance > range)" rather than "<=", so that a NaN distance is lit here exactly as it
  // is by the reference's "continue if distance > range".
  return "  {\n"
         "    vec3 d = uLightPos[" + i + "] - p;\n"
         "    float distance = length(d);\n"
         "    if (!(distance > uLightAtt[" + i + "].w)) {\n"
         "      vec3 l = distance > 0.0 ? d / distance : vec3(0.0);\n"
         "      float a = uLightAtt[" + i + "].x + uLightAtt[" + i + "].y * distance + uLightAtt[" + i +
         "].z * distance * distance;\n"
         "      float attenuation = a > 0.0 ? 1.0 / a : 1.0;\n"
         "      ambient += uLightAmbient[" + i + "].rgb * attenuation;\n"
         "      diffuse += uLightDiffuse[" + i + "].rgb * max(dot(n, l), 0.0) * attenuation;\n"
         "    }\n"
         "  }\n";
}

}  // namespace

std::string GeneratedVertexShader(const ProgramChoices& c) {
  const bool lit = c.lighting;
  const bool readsColor = lit ? c.diffuseFromVertex || c.ambientFromVertex || c.emissiveFromVertex : c.vertexColor;
  // True when any of the first `lights` bits is clear; for example, lights 2 with directional 0b11
  // needs no world position. With lights 0, the reduced mask 0 equals 0, so it is false.
  const bool positional = lit && c.directional != (1u << c.lights) - 1;
  std::string s = "#version 130\nin vec4 aPosition;\n";
  if (lit && c.normal) s += "in vec3 aNormal;\n";
  if (readsColor) s += "in vec4 aColor;\n";
  if (c.texCoord) s += "in vec2 aTexCoord;\n";
  if (c.pretransformed) {
    s += "uniform vec4 uViewport;\n";
  } else {
    s += "uniform vec2 uOffset;\nuniform mat4 uWorldViewProj;\n";
  }
  if (lit) {
    s += "uniform mat4 uWorld;\nuniform vec4 uAmbient;\n";
    // Each material uniform is declared only when the vertex colour does not replace it.
    if (!c.diffuseFromVertex) s += "uniform vec4 uMatDiffuse;\n";
    if (!c.ambientFromVertex) s += "uniform vec4 uMatAmbient;\n";
    if (!c.emissiveFromVertex) s += "uniform vec4 uMatEmissive;\n";
    // Skipped at zero lights because GLSL has no zero-length arrays.
    if (c.lights > 0) {
      const std::string n = std::to_string(c.lights);
      s += "uniform vec4 uLightDiffuse[" + n + "];\nuniform vec4 uLightAmbient[" + n + "];\n";
      s += "uniform vec3 uLightDir[" + n + "];\nuniform vec3 uLightPos[" + n + "];\n";
      s += "uniform vec4 uLightAtt[" + n + "];\n";
    }
  }
  s += "out vec4 vColor;\n";
  if (c.texCoord) s += "out vec2 vTexCoord;\n";
  if (c.fog) s += "out float vDepth;\n";

  s += "void main() {\n  vec4 clip;\n";
  // Pre-transformed vertices are pixels of the viewport, depth 0..1 and reciprocal w; others go
  // through the row-vector matrices (uploaded as they are, so M^T in GLSL terms), then from
  // Direct3D's y-up clip space onto the top-row-first image, its 0..w depth onto -w..w, and its
  // pixel centres.
  if (c.pretransformed) {
    s += "  float w = aPosition.w != 0.0 ? 1.0 / aPosition.w : 1.0;\n";
    // Example: viewport x 0 and width 640, pixel x 0 gives (0 + 0.484375) / 640 * 2 - 1 ≈ -0.99849
    // before the multiplication by w.
    s += "  vec2 ndc = (aPosition.xy - uViewport.xy + vec2(" + Offset() + ")) / uViewport.zw * 2.0 - 1.0;\n";
    s += "  clip = vec4(ndc * w, (aPosition.z * 2.0 - 1.0) * w, w);\n";
  } else {
    s += "  clip = uWorldViewProj * vec4(aPosition.xyz, 1.0);\n";
    // The offset is scaled by w so that after the perspective divide it shifts by uOffset in
    // device units.
    s += "  clip.y = -clip.y;\n  clip.xy += uOffset * clip.w;\n  clip.z = 2.0 * clip.z - clip.w;\n";
  }
  s += "  gl_Position = clip;\n";
  // Fog distance is the clip w, which the fragment shader's fog formulas read as vDepth.
  if (c.fog) s += "  vDepth = clip.w;\n";
  if (c.texCoord) s += "  vTexCoord = aTexCoord;\n";
  if (lit) {
    s += std::string("  vec4 diffuseM = ") + (c.diffuseFromVertex ? "aColor" : "uMatDiffuse") + ";\n";
    s += std::string("  vec4 ambientM = ") + (c.ambientFromVertex ? "aColor" : "uMatAmbient") + ";\n";
    s += std::string("  vec4 emissiveM = ") + (c.emissiveFromVertex ? "aColor" : "uMatEmissive") + ";\n";
    // With no normal, every dot product is 0, which leaves ambient and emissive light only.
    s += std::string("  vec3 n = ") + (c.normal ? "mat3(uWorld) * aNormal" : "vec3(0.0)") + ";\n";
    if (positional) s += "  vec3 p = (uWorld * vec4(aPosition.xyz, 1.0)).xyz;\n";
    s += "  vec3 ambient = uAmbient.rgb;\n  vec3 diffuse = vec3(0.0);\n";
    // The lights are unrolled in index order, accumulating ambient and diffuse the way the
    // reference loop does.
    for (int i = 0; i < c.lights; ++i)
      s += (c.directional >> i & 1) ? DirectionalLight(std::to_string(i)) : PositionalLight(std::to_string(i));
    s += "  vColor = vec4(clamp(emissiveM.rgb + ambientM.rgb * ambient + diffuseM.rgb * diffuse, 0.0, 1.0),\n"
         "                clamp(diffuseM.a, 0.0, 1.0));\n";
  } else {
    s += std::string("  vColor = ") + (c.vertexColor ? "aColor" : "vec4(1.0)") + ";\n";
  }
  s += "}\n";
  return s;
}

std::string GeneratedFragmentShader(const ProgramChoices& c) {
  const bool texture = c.SamplesTexture();
  std::string s = "#version 130\nin vec4 vColor;\n";
  if (c.texCoord) s += "in vec2 vTexCoord;\n";
  if (c.fog) s += "in float vDepth;\n";
  if (texture) s += "uniform sampler2D uTexture;\n";
  if (c.ReadsFactor()) s += "uniform vec4 uTextureFactor;\n";
  // NEVER discards without comparing, so only the comparing functions need the reference value.
  if (c.alphaFunc > D3DCMP_NEVER) s += "uniform float uAlphaRef;\n";
  if (c.fog == D3DFOG_LINEAR) s += "uniform float uFogStart;\nuniform float uFogEnd;\n";
  if (c.fog == D3DFOG_EXP || c.fog == D3DFOG_EXP2) s += "uniform float uFogDensity;\n";
  if (c.fog) s += "uniform vec3 uFogColor;\n";
  s += "out vec4 fragColor;\n";

  s += "void main() {\n";
  // The texture is sampled only when a stage reads it; without coordinates it is read at (0, 0),
  // as the reference does when uHasTex is false.
  if (texture) s += std::string("  vec4 tex = texture(uTexture, ") + (c.texCoord ? "vTexCoord" : "vec2(0.0)") + ");\n";
  s += "  vec4 color = vColor;\n";
  // kKeep leaves the channel at vColor, the result the reference gets from a disabled or
  // missing-texture stage.
  if (c.color.op != StageChoice::kKeep) s += "  color.rgb = " + StageExpr(c.color) + ".rgb;\n";
  if (c.alpha.op != StageChoice::kKeep) s += "  color.a = " + StageExpr(c.alpha) + ".a;\n";
  // Clamping comes before the alpha test, as in the reference, so the test sees the stored 0..1
  // alpha.
  s += "  color = clamp(color, 0.0, 1.0);\n";
  if (c.alphaFunc == D3DCMP_NEVER) {
    s += "  discard;\n";
  } else if (c.alphaFunc) {
    // Alpha is rounded to a 0..255 step before comparison; for example, 0.5 gives floor(128.0) =
    // 128, which is compared with uAlphaRef.
    s += std::string("  if (!(floor(color.a * 255.0 + 0.5) ") + Comparison(c.alphaFunc) + " uAlphaRef)) discard;\n";
  }
  if (c.fog == D3DFOG_LINEAR) {
    // Equal start and end would divide by zero, so f is 1, which keeps the colour unfogged.
    s += "  float f = uFogEnd != uFogStart ? (uFogEnd - vDepth) / (uFogEnd - uFogStart) : 1.0;\n";
  } else if (c.fog == D3DFOG_EXP) {
    s += "  float f = exp(-uFogDensity * vDepth);\n";
  } else if (c.fog == D3DFOG_EXP2) {
    s += "  float f = exp(-(uFogDensity * vDepth) * (uFogDensity * vDepth));\n";
  }
  // An f of 1 keeps the colour and an f of 0 gives the fog colour.
  if (c.fog) s += "  color.rgb = mix(uFogColor, color.rgb, clamp(f, 0.0, 1.0));\n";
  s += "  fragColor = color;\n}\n";
  return s;
}

}  // namespace compat
