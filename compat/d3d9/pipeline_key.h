// The rest of a draw's state beside its program: what Mesa's llvmpipe compiles into the machine
// code of each program variant (vertex layout, blending, depth and stencil tests, colour mask,
// the sampled texture's kind and filtering, the depth buffer's format). llvmpipe compiles a new
// variant, 10 to 30 ms, the first time a program draws with a new combination; the device draws
// each combination of its state table once when it is made, so that no frame waits for that.
// Only the states that change between the game's draws are kept; a combination that differs in
// another one only misses the warm-up, it still draws right.
#pragma once

#include <cstdint>
#include <string>

#include "compat/d3d9/d3d9_types.h"

namespace compat {

struct PipelineState {
  DWORD fvf = 0;  // position, normal, diffuse, specular and texture-set bits only
  bool blend = false;
  DWORD srcBlend = 0, destBlend = 0, blendOp = 0;  // 0 while blending is off
  bool depthTest = false;
  DWORD depthFunc = 0;  // 0 while the test is off
  bool depthWrite = false;
  bool stencil = false;
  DWORD stencilFunc = 0, stencilFail = 0, stencilZFail = 0, stencilPass = 0;  // 0 while off
  DWORD colorMask = 0xF;  // as written: without alpha on a target that has none
  DWORD fillMode = D3DFILL_SOLID;
  bool sampled = false;  // the program samples a texture; the texture and sampler fields are 0 otherwise
  bool textureOpaque = false, textureOneLevel = false;
  DWORD minFilter = 0, magFilter = 0, mipFilter = 0, addressU = 0, addressV = 0;
  DWORD depthFormat = 0;  // 0 none, 1 D24S8, 2 D16, 3 another
  bool operator==(const PipelineState&) const = default;
};

using PipelineKey = std::uint64_t;

// False when a value does not fit the key (a state the game never uses).
bool PackPipelineKey(const PipelineState& state, PipelineKey* key);
bool UnpackPipelineKey(PipelineKey key, PipelineState* state);
std::string DescribePipeline(const PipelineState& state);

}  // namespace compat
