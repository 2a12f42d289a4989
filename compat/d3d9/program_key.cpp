// Reducing Direct3D's fixed-function state to the choices of a generated program, and the key.
#include "compat/d3d9/program_key.h"

namespace compat {
namespace {

// Keeps only the select bits and the two modifier flags of a D3DTA value. A texture argument with
// no texture bound becomes kOne, the opaque white that ReduceStage can fold away; for example,
// D3DTA_TEXTURE | D3DTA_COMPLEMENT with nothing bound becomes a complemented kOne, described as
// "(1-1)".
StageArg ReduceArg(DWORD arg, bool textureBound) {
  StageArg a;
  switch (arg & D3DTA_SELECTMASK) {
    case D3DTA_TEXTURE: a.source = textureBound ? StageSource::kTexture : StageSource::kOne; break;
    case D3DTA_TFACTOR: a.source = StageSource::kFactor; break;
    default: a.source = StageSource::kDiffuse; break;  // diffuse, current, and what is not emulated
  }
  a.complement = (arg & D3DTA_COMPLEMENT) != 0;
  a.alphaReplicate = (arg & D3DTA_ALPHAREPLICATE) != 0;
  return a;
}

// Returns a default StageChoice, which is kKeep with both arguments at default, whenever the stage
// cannot change the vertex colour. A returned SELECTARG2 is always rewritten as a SELECTARG1 of
// the second argument, so that both forms produce one key.
StageChoice ReduceStage(DWORD op, DWORD arg1, DWORD arg2, bool textureBound) {
  StageChoice s;
  // A stage that only selects the texture while none is bound passes the colour on.
  if (!textureBound && ((op == D3DTOP_SELECTARG1 && (arg1 & D3DTA_SELECTMASK) == D3DTA_TEXTURE) ||
                        (op == D3DTOP_SELECTARG2 && (arg2 & D3DTA_SELECTMASK) == D3DTA_TEXTURE)))
    return s;
  switch (op) {
    case D3DTOP_SELECTARG1:
      s.op = D3DTOP_SELECTARG1;
      s.arg1 = ReduceArg(arg1, textureBound);
      break;
    case D3DTOP_SELECTARG2:
      s.op = D3DTOP_SELECTARG1;
      s.arg1 = ReduceArg(arg2, textureBound);
      break;
    case D3DTOP_MODULATE:
    case D3DTOP_MODULATE2X:
    case D3DTOP_MODULATE4X:
    case D3DTOP_ADD:
    case D3DTOP_ADDSIGNED:
    case D3DTOP_ADDSIGNED2X:
    case D3DTOP_SUBTRACT:
      // The D3DTOP value itself is stored; D3DTOP_SUBTRACT is 10, so every operation kept here
      // fits in the four bits that PackStage gives it.
      s.op = static_cast<std::uint8_t>(op);
      s.arg1 = ReduceArg(arg1, textureBound);
      s.arg2 = ReduceArg(arg2, textureBound);
      break;
    default:
      return s;  // operations the device does not emulate keep the colour
  }
  // Modulating by the white of a missing texture selects the other argument.
  auto isOne = [](const StageArg& a) { return a.source == StageSource::kOne && !a.complement; };
  if (s.op == D3DTOP_MODULATE && (isOne(s.arg1) || isOne(s.arg2))) {
    s.arg1 = isOne(s.arg1) ? s.arg2 : s.arg1;
    s.arg2 = StageArg{};
    s.op = D3DTOP_SELECTARG1;
  }
  // A plain select of the uncomplemented, unreplicated vertex colour draws the same as leaving it,
  // so it shares kKeep's key.
  if (s.op == D3DTOP_SELECTARG1 && s.arg1 == StageArg{}) s = StageChoice{};  // selects the colour itself
  return s;
}

// Arguments that an operation does not read stay kDiffuse, so a test for kTexture or kFactor is
// never set off by an unused argument.
bool Reads(const StageChoice& s, StageSource source) { return s.arg1.source == source || s.arg2.source == source; }

// Four bits per argument: the source, then complement and replicate.
std::uint64_t PackArg(const StageArg& a) {
  // Bits 0-1 hold the source, bit 2 the complement and bit 3 the replicate. For example, a
  // replicated texture packs as 2 | 8 = 0xA.
  return static_cast<std::uint64_t>(a.source) | (a.complement ? 4u : 0u) | (a.alphaReplicate ? 8u : 0u);
}

StageArg UnpackArg(std::uint64_t bits) {
  // Any four bits decode to some argument, so a key is judged valid only as a whole, by ValidStage
  // and the repack check.
  return StageArg{static_cast<StageSource>(bits & 3), (bits & 4) != 0, (bits & 8) != 0};
}

// The stage takes 12 bits: the op in bits 0-3, arg1 in bits 4-7 and arg2 in bits 8-11. For
// example, MODULATE (4) of tex and diffuse packs as 0x024.
std::uint64_t PackStage(const StageChoice& s) { return s.op | PackArg(s.arg1) << 4 | PackArg(s.arg2) << 8; }

StageChoice UnpackStage(std::uint64_t bits) {
  return StageChoice{static_cast<std::uint8_t>(bits & 15), UnpackArg(bits >> 4 & 15), UnpackArg(bits >> 8 & 15)};
}

bool ValidStage(const StageChoice& s) {
  // Accepts kKeep, SELECTARG1 and the contiguous range MODULATE..SUBTRACT, which are the only ops
  // ReduceStage yields; SELECTARG2 and DISABLE are rejected.
  return s.op == StageChoice::kKeep || s.op == D3DTOP_SELECTARG1 || (s.op >= D3DTOP_MODULATE && s.op <= D3DTOP_SUBTRACT);
}

std::string DescribeArg(const StageArg& a) {
  // The names are indexed by StageSource's values 0..3, in declaration order.
  static const char* const kNames[] = {"diffuse", "1", "tex", "factor"};
  std::string s = kNames[static_cast<int>(a.source)];
  if (a.alphaReplicate) s += ".a";
  // The complement wraps the replicated name, the order in which the two are applied; for example,
  // "(1-tex.a)".
  if (a.complement) s = "(1-" + s + ")";
  return s;
}

std::string DescribeStage(const StageChoice& s) {
  const std::string a = DescribeArg(s.arg1), b = DescribeArg(s.arg2);
  switch (s.op) {
    case D3DTOP_SELECTARG1: return a;
    case D3DTOP_MODULATE: return a + "*" + b;
    case D3DTOP_MODULATE2X: return "2*" + a + "*" + b;
    case D3DTOP_MODULATE4X: return "4*" + a + "*" + b;
    case D3DTOP_ADD: return a + "+" + b;
    case D3DTOP_ADDSIGNED: return a + "+" + b + "-0.5";
    case D3DTOP_ADDSIGNED2X: return "2*(" + a + "+" + b + "-0.5)";
    case D3DTOP_SUBTRACT: return a + "-" + b;
    default: return "diffuse";
  }
}

}  // namespace

// Returns false whenever no texture is bound, because reduction has already turned those texture
// arguments into kOne.
bool ProgramChoices::SamplesTexture() const {
  return Reads(color, StageSource::kTexture) || Reads(alpha, StageSource::kTexture);
}

bool ProgramChoices::ReadsFactor() const {
  return Reads(color, StageSource::kFactor) || Reads(alpha, StageSource::kFactor);
}

// Clears or clamps every field that cannot change the picture, so that states which draw alike
// pack to equal keys; UnpackProgramKey rejects any key that breaks these same rules.
ProgramChoices ChooseProgram(const FixedFunctionState& s) {
  ProgramChoices c;
  c.pretransformed = s.pretransformed;
  c.lighting = s.lighting && !s.pretransformed;
  if (c.lighting) {
    c.normal = s.hasNormal;
    // Clamped to 0..8 so that the count fits the key's four bits and the eight-bit directional
    // mask.
    c.lights = s.lights < 0 ? 0 : s.lights > 8 ? 8 : s.lights;
    // Drops the bits of lights beyond the count; for example, lights 3 with directional 0xFF keeps
    // 0x07, and lights 8 keeps all 255.
    c.directional = static_cast<std::uint8_t>(s.directional & ((1u << c.lights) - 1));
    // With COLORVERTEX a vertex colour supplies the material colours that name COLOR1.
    const bool fromVertex = s.colorVertex && s.hasDiffuse;
    c.diffuseFromVertex = fromVertex && s.diffuseSource == D3DMCS_COLOR1;
    c.ambientFromVertex = fromVertex && s.ambientSource == D3DMCS_COLOR1;
    c.emissiveFromVertex = fromVertex && s.emissiveSource == D3DMCS_COLOR1;
  } else {
    c.vertexColor = s.hasDiffuse;
  }
  // A disabled colour stage leaves both stages at kKeep, just as the reference shader skips both
  // stages when uColorOp is 1.
  if (s.colorOp != D3DTOP_DISABLE) {
    c.color = ReduceStage(s.colorOp, s.colorArg1, s.colorArg2, s.textureBound);
    if (s.alphaOp != D3DTOP_DISABLE) c.alpha = ReduceStage(s.alphaOp, s.alphaArg1, s.alphaArg2, s.textureBound);
  }
  // Texture coordinates matter only when some stage samples, so a vertex with UVs but no sampled
  // texture shares the key of one without them.
  c.texCoord = c.SamplesTexture() && s.hasTexCoord;
  // ALWAYS and values outside the comparison functions let every fragment through.
  c.alphaFunc = s.alphaTest && s.alphaFunc >= D3DCMP_NEVER && s.alphaFunc < D3DCMP_ALWAYS ? s.alphaFunc : 0;
  // EXP and LINEAR are kept; every other mode that is not NONE, including out-of-range ones,
  // becomes EXP2, so the value fits two bits.
  if (s.fog && s.fogTableMode != D3DFOG_NONE)
    c.fog = s.fogTableMode == D3DFOG_EXP || s.fogTableMode == D3DFOG_LINEAR ? s.fogTableMode : D3DFOG_EXP2;
  return c;
}

// Layout: flags in bits 0-4, lights in 5-8, directional in 9-16, material sources in 17-19, colour
// stage in 20-31, alpha stage in 32-43, alphaFunc in 44-47, fog in 48-49, bits 50-55 zero, layout
// in 56-63.
ProgramKey PackProgramKey(const ProgramChoices& c) {
  std::uint64_t k = 0;
  k |= static_cast<std::uint64_t>(c.pretransformed) << 0;
  k |= static_cast<std::uint64_t>(c.vertexColor) << 1;
  k |= static_cast<std::uint64_t>(c.texCoord) << 2;
  k |= static_cast<std::uint64_t>(c.lighting) << 3;
  k |= static_cast<std::uint64_t>(c.normal) << 4;
  k |= static_cast<std::uint64_t>(c.lights & 15) << 5;
  k |= static_cast<std::uint64_t>(c.directional) << 9;
  k |= static_cast<std::uint64_t>(c.diffuseFromVertex) << 17;
  k |= static_cast<std::uint64_t>(c.ambientFromVertex) << 18;
  k |= static_cast<std::uint64_t>(c.emissiveFromVertex) << 19;
  k |= PackStage(c.color) << 20;
  k |= PackStage(c.alpha) << 32;
  k |= static_cast<std::uint64_t>(c.alphaFunc & 15) << 44;
  k |= static_cast<std::uint64_t>(c.fog & 3) << 48;
  k |= static_cast<std::uint64_t>(kProgramKeyLayout) << 56;
  return k;
}

bool UnpackProgramKey(ProgramKey k, ProgramChoices* out) {
  // The layout occupies the whole top byte, so a key from another layout fails here before any
  // field is read.
  if ((k >> 56) != kProgramKeyLayout) return false;
  ProgramChoices c;
  c.pretransformed = k & 1;
  c.vertexColor = k >> 1 & 1;
  c.texCoord = k >> 2 & 1;
  c.lighting = k >> 3 & 1;
  c.normal = k >> 4 & 1;
  c.lights = static_cast<int>(k >> 5 & 15);
  c.directional = static_cast<std::uint8_t>(k >> 9 & 255);
  c.diffuseFromVertex = k >> 17 & 1;
  c.ambientFromVertex = k >> 18 & 1;
  c.emissiveFromVertex = k >> 19 & 1;
  c.color = UnpackStage(k >> 20 & 0xFFF);
  c.alpha = UnpackStage(k >> 32 & 0xFFF);
  c.alphaFunc = static_cast<DWORD>(k >> 44 & 15);
  c.fog = static_cast<DWORD>(k >> 48 & 3);
  // ChooseProgram stores 0 for ALWAYS, so alphaFunc values 8..15 cannot come from it; lights 9..15
  // are likewise out of its clamp.
  if (c.lights > 8 || !ValidStage(c.color) || !ValidStage(c.alpha) || c.alphaFunc >= D3DCMP_ALWAYS) return false;
  // Every field is read back at its full width, so in practice this catches set bits among 50..55.
  if (PackProgramKey(c) != k) return false;  // bits outside the fields
  // Only reduced choices are keys: nothing that the reduction would have cleared.
  if ((c.directional >> c.lights) != 0 || (c.texCoord && !c.SamplesTexture())) return false;
  // These mirror ChooseProgram's two branches: a lit key has neither pretransformed nor
  // vertexColor, and an unlit key has every lighting field zero.
  if (c.lighting ? c.pretransformed || c.vertexColor
                 : c.normal || c.lights || c.diffuseFromVertex || c.ambientFromVertex || c.emissiveFromVertex)
    return false;
  *out = c;
  return true;
}

std::string DescribeProgram(const ProgramChoices& c) {
  std::string s = c.pretransformed ? "rhw" : "xyz";
  if (c.lighting) {
    s += " lit";
    if (c.normal) s += " normal";
    // One word per light, in index order; for example, lights 2 with directional 1 gives " dir
    // point".
    for (int i = 0; i < c.lights; ++i) s += (c.directional >> i & 1) ? " dir" : " point";
    if (c.diffuseFromVertex) s += " diffuse=vertex";
    if (c.ambientFromVertex) s += " ambient=vertex";
    if (c.emissiveFromVertex) s += " emissive=vertex";
  } else if (c.vertexColor) {
    s += " colour";
  }
  // Marks a texture that is sampled at (0, 0) because the vertex carries no coordinates.
  if (c.SamplesTexture() && !c.texCoord) s += " no-uv";
  s += " | " + DescribeStage(c.color) + " ; " + DescribeStage(c.alpha);
  // Indexed by D3DCMP value; unpacked keys hold alphaFunc below 8, and 0 is skipped by the test.
  static const char* const kTests[] = {"", "never", "<", "==", "<=", ">", "!=", ">="};
  if (c.alphaFunc) s += std::string(" | alpha ") + kTests[c.alphaFunc] + " ref";
  // Indexed by D3DFOG value 0..3, which the two-bit field keeps in range.
  static const char* const kFog[] = {"", "exp", "exp2", "linear"};
  if (c.fog) s += std::string(" | fog ") + kFog[c.fog];
  return s;
}

}  // namespace compat
