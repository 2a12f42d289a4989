// Building and keeping the device's programs.
#include "compat/d3d9/program_cache.h"

#include <chrono>
#include <cstdio>

#include "compat/d3d9/gl_program.h"
#include "compat/d3d9/program_source.h"
#include "compat/d3d9/state_table.h"

namespace compat {
namespace {

// Elapsed steady-clock time in milliseconds, as a double.
double MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Aggregate initialisation is positional, so the names must stay in the field order of
// ProgramUniforms. glGetUniformLocation gives -1 for a name the program lacks or does not use.
ProgramUniforms LocationsOf(GLuint p) {
  auto u = [p](const char* name) { return glGetUniformLocation(p, name); };
  return ProgramUniforms{u("uViewport"),     u("uOffset"),       u("uWorldViewProj"), u("uWorld"),
                         u("uAmbient"),      u("uMatDiffuse"),   u("uMatAmbient"),    u("uMatEmissive"),
                         u("uLightDiffuse"), u("uLightAmbient"), u("uLightDir"),      u("uLightPos"),
                         u("uLightAtt"),     u("uTextureFactor"), u("uAlphaRef"),     u("uFogColor"),
                         u("uFogStart"),     u("uFogEnd"),       u("uFogDensity")};
}

// Same lookup for the reference program's switch uniforms, again in field order.
ReferenceSwitches SwitchesOf(GLuint p) {
  auto u = [p](const char* name) { return glGetUniformLocation(p, name); };
  return ReferenceSwitches{u("uPretransformed"), u("uHasNormal"),     u("uHasDiffuse"),    u("uHasTex"),
                           u("uLighting"),       u("uColorVertex"),   u("uDiffuseSource"), u("uAmbientSource"),
                           u("uEmissiveSource"), u("uLightType"),     u("uTexBound"),      u("uColorOp"),
                           u("uColorArg1"),      u("uColorArg2"),     u("uAlphaOp"),       u("uAlphaArg1"),
                           u("uAlphaArg2"),      u("uAlphaFunc"),     u("uFogMode")};
}

}  // namespace

std::unique_ptr<DeviceProgram> ProgramCache::Build(const std::string& vertex, const std::string& fragment,
                                                   int lights) {
  std::string log;
  GLuint name = BuildProgram(vertex, fragment, &log);
  if (!name) {
    std::fprintf(stderr, "device program: %s\n", log.c_str());
    return nullptr;
  }
  auto p = std::make_unique<DeviceProgram>();
  p->name = name;
  p->lights = lights;
  p->at = LocationsOf(name);
  // The program is bound so that its sampler can be set. This is why Get may change the program in
  // use, and why BuildKnown ends with glUseProgram(0).
  glUseProgram(name);
  GLint texture = glGetUniformLocation(name, "uTexture");
  // The texture uniform reads from unit 0; programs that do not sample have no such uniform and
  // skip this.
  if (texture >= 0) glUniform1i(texture, 0);
  return p;
}

void ProgramCache::BuildKnown() {
  auto start = std::chrono::steady_clock::now();
  for (const DrawStateKey& state : KnownDrawStates()) {
    const ProgramKey key = state.program;
    ProgramChoices choices;
    // Keys that do not unpack, or that are already built because several draw states share one
    // program, are skipped without being counted.
    if (!UnpackProgramKey(key, &choices) || m_Programs.count(key)) continue;
    ++m_Stats.known;
    auto p = Build(GeneratedVertexShader(choices), GeneratedFragmentShader(choices), choices.lights);
    // A failed build is counted but not stored, so Get tries that key once more when it is first
    // drawn with.
    if (!p) {
      ++m_Stats.failed;
      continue;
    }
    m_Programs.emplace(key, std::move(p));
    ++m_Stats.builtAtStart;
  }
  glUseProgram(0);
  // Time adds up over calls.
  m_Stats.startMilliseconds += MillisecondsSince(start);
}

DeviceProgram* ProgramCache::Get(ProgramKey key) {
  auto it = m_Programs.find(key);
  if (it != m_Programs.end()) return it->second.get();
  auto start = std::chrono::steady_clock::now();
  ProgramChoices choices;
  std::unique_ptr<DeviceProgram> p;
  // A key that does not unpack leaves p null and counts as a failure, like a failed build.
  if (UnpackProgramKey(key, &choices))
    p = Build(GeneratedVertexShader(choices), GeneratedFragmentShader(choices), choices.lights);
  if (p) {
    ++m_Stats.builtLater;
  } else {
    ++m_Stats.failed;
  }
  m_Stats.laterMilliseconds += MillisecondsSince(start);
  // A failed key is remembered as null so that it is not built again at every draw.
  return m_Programs.emplace(key, std::move(p)).first->second.get();
}

// Built on first use with 8 light entries. A failed build leaves m_Reference null, so the next
// call tries again.
DeviceProgram* ProgramCache::Reference() {
  if (!m_Reference) {
    m_Reference = Build(ReferenceVertexShader(), ReferenceFragmentShader(), 8);
    if (m_Reference) m_Reference->switches = std::make_unique<ReferenceSwitches>(SwitchesOf(m_Reference->name));
  }
  return m_Reference.get();
}

// Null entries, the remembered failures, have no program to delete. Clearing the map also forgets
// them, so a later Get builds those keys again; the stats are kept.
void ProgramCache::Clear() {
  for (auto& [key, p] : m_Programs)
    if (p) glDeleteProgram(p->name);
  m_Programs.clear();
  if (m_Reference) glDeleteProgram(m_Reference->name);
  m_Reference.reset();
}

}  // namespace compat
