// The fixed-function choices that one generated program has compiled in, and their packing into
// a 64-bit key. Direct3D state is first reduced to what changes the pictures (a stage that
// selects an unbound texture keeps the colour, lighting means nothing to pre-transformed
// vertices, and so on), so that states which draw alike share one program.
#pragma once

#include <cstdint>
#include <string>

#include "compat/d3d9/d3d9_types.h"

namespace compat {

// The Direct3D state a program key is chosen from, as the device holds it.
struct FixedFunctionState {
  bool pretransformed = false;  // D3DFVF_XYZRHW
  bool hasNormal = false, hasDiffuse = false, hasTexCoord = false;
  bool lighting = false, colorVertex = true;
  DWORD diffuseSource = D3DMCS_COLOR1, ambientSource = D3DMCS_MATERIAL, emissiveSource = D3DMCS_MATERIAL;
  int lights = 0;                // enabled lights of a known type, at most 8
  std::uint8_t directional = 0;  // bit i: light i is directional (else point or spot, lit alike)
  bool textureBound = false;
  DWORD colorOp = D3DTOP_MODULATE, colorArg1 = D3DTA_TEXTURE, colorArg2 = D3DTA_CURRENT;
  DWORD alphaOp = D3DTOP_SELECTARG1, alphaArg1 = D3DTA_TEXTURE, alphaArg2 = D3DTA_CURRENT;
  bool alphaTest = false;
  DWORD alphaFunc = D3DCMP_ALWAYS;
  bool fog = false;
  DWORD fogTableMode = D3DFOG_NONE;
};

// An argument of a texture stage after reduction.
enum class StageSource : std::uint8_t {
  kDiffuse = 0,  // the interpolated vertex colour (diffuse and current alike on stage 0)
  kOne = 1,      // the texture argument with no texture bound: opaque white
  kTexture = 2,
  kFactor = 3,   // D3DRS_TEXTUREFACTOR
};

struct StageArg {
  StageSource source = StageSource::kDiffuse;
  bool complement = false;      // D3DTA_COMPLEMENT: 1 - x, applied after the replicate
  bool alphaReplicate = false;  // D3DTA_ALPHAREPLICATE
  bool operator==(const StageArg&) const = default;
};

// A stage operation after reduction: kKeep leaves the vertex colour; D3DTOP_SELECTARG2 becomes
// a select of its second argument; arguments an operation does not read are left at default.
struct StageChoice {
  static constexpr std::uint8_t kKeep = 0;
  std::uint8_t op = kKeep;  // kKeep, or D3DTOP_SELECTARG1, D3DTOP_MODULATE ... D3DTOP_SUBTRACT
  StageArg arg1, arg2;
  bool operator==(const StageChoice&) const = default;
};

struct ProgramChoices {
  bool pretransformed = false;
  bool vertexColor = false;  // unlit: the vertex carries a colour (else white)
  bool texCoord = false;     // the sampled texture reads coordinates from the vertex (else 0, 0)
  bool lighting = false;
  bool normal = false;       // lit: the vertex carries a normal (else lit by ambient and emissive only)
  int lights = 0;
  std::uint8_t directional = 0;
  bool diffuseFromVertex = false, ambientFromVertex = false, emissiveFromVertex = false;
  StageChoice color, alpha;
  DWORD alphaFunc = 0;  // 0 when every fragment passes; else D3DCMP_NEVER ... D3DCMP_GREATEREQUAL
  DWORD fog = 0;        // D3DFOG_NONE, EXP, EXP2 or LINEAR
  bool operator==(const ProgramChoices&) const = default;

  bool SamplesTexture() const;
  bool ReadsFactor() const;
};

using ProgramKey = std::uint64_t;

// The layout of the packed key; keys of another layout are ignored when read from a table.
constexpr unsigned kProgramKeyLayout = 1;

ProgramChoices ChooseProgram(const FixedFunctionState& state);
ProgramKey PackProgramKey(const ProgramChoices& choices);
// False for a key of another layout or with values out of range.
bool UnpackProgramKey(ProgramKey key, ProgramChoices* choices);
// One line for people reading the key table, e.g. "rhw colour | tex*diffuse ; tex*diffuse | alpha != ref".
std::string DescribeProgram(const ProgramChoices& choices);

}  // namespace compat
