// The device's programs: one per program key, built from the generated source and kept for the
// life of the device. The programs of the state table (state_table.h) are built when the device
// is made, so that no frame waits for a compiler; any other key is built when it is first drawn
// with.
#pragma once

#include <epoxy/gl.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "compat/d3d9/program_key.h"
#include "compat/d3d9/test_hooks.h"

namespace compat {

// Uniform values are sent per group; each group has a version that the device bumps when the
// values change, and each program remembers the versions it holds, so that switching programs
// re-sends only what changed since that program last drew.
enum UniformGroup { kTransformUniforms, kLightingUniforms, kPixelUniforms, kUniformGroups };

// Uniform locations; -1 where a program has no such uniform.
struct ProgramUniforms {
  GLint viewport, offset, wvp, world;
  GLint ambient, matDiffuse, matAmbient, matEmissive;
  GLint lightDiffuse, lightAmbient, lightDir, lightPos, lightAtt;
  GLint textureFactor, alphaRef, fogColor, fogStart, fogEnd, fogDensity;
};

// The reference program's switches, which a generated program has compiled in.
struct ReferenceSwitches {
  GLint pretransformed, hasNormal, hasDiffuse, hasTex, lighting, colorVertex;
  GLint diffuseSource, ambientSource, emissiveSource, lightType;
  GLint texBound, colorOp, colorArg1, colorArg2, alphaOp, alphaArg1, alphaArg2, alphaFunc, fogMode;
};

struct DeviceProgram {
  GLuint name = 0;
  int lights = 0;  // entries in its light arrays
  ProgramUniforms at{};
  std::array<std::uint64_t, kUniformGroups> sent{};  // versions it holds; 0 for none
  std::unique_ptr<ReferenceSwitches> switches;       // the reference program only
};

class ProgramCache {
 public:
  ProgramCache() = default;
  ProgramCache(const ProgramCache&) = delete;
  ProgramCache& operator=(const ProgramCache&) = delete;

  // Builds the programs of the built-in table. Needs the device's context; leaves no program
  // in use.
  void BuildKnown();
  // The program of a key, built now if it is new; nullptr when it cannot be built. May change
  // the program in use.
  DeviceProgram* Get(ProgramKey key);
  // The all-in-one reference program, built on first use.
  DeviceProgram* Reference();
  // Deletes every program. Needs the device's context.
  void Clear();
  const DeviceProgramStats& Stats() const { return m_Stats; }

 private:
  std::unique_ptr<DeviceProgram> Build(const std::string& vertex, const std::string& fragment, int lights);

  std::unordered_map<ProgramKey, std::unique_ptr<DeviceProgram>> m_Programs;
  std::unique_ptr<DeviceProgram> m_Reference;
  DeviceProgramStats m_Stats;
};

}  // namespace compat
