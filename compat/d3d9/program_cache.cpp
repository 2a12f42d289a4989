// Building, keeping and recording the device's programs.
#include "compat/d3d9/program_cache.h"

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <set>

#include "compat/d3d9/gl_program.h"
#include "compat/d3d9/program_source.h"

namespace compat {
namespace {

// The keys the game is known to draw with. The leading 0 is no key (it only keeps the array
// from being empty); lines are appended by BRISVANE_PROGRAM_KEYS.
constexpr ProgramKey kKnownPrograms[] = {
    0,
#include "compat/d3d9/program_table.inc"
};

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Appends keys that the built-in table lacks to the file named by BRISVANE_PROGRAM_KEYS, once
// each: keys already in the file, from earlier runs, are read first.
class KeyRecorder {
 public:
  static KeyRecorder& Instance() {
    static KeyRecorder* recorder = new KeyRecorder;  // used until the last device goes
    return *recorder;
  }

  void Record(ProgramKey key, const ProgramChoices& choices) {
    if (m_Path.empty()) return;
    std::lock_guard<std::mutex> guard(m_Lock);
    if (!m_Seen.insert(key).second) return;
    if (std::FILE* f = std::fopen(m_Path.c_str(), "a")) {
      std::fprintf(f, "    0x%016" PRIx64 "ull,  // %s\n", key, DescribeProgram(choices).c_str());
      std::fclose(f);
    }
  }

 private:
  KeyRecorder() {
    const char* path = std::getenv("BRISVANE_PROGRAM_KEYS");
    if (!path || !*path) return;
    m_Path = path;
    for (ProgramKey k : kKnownPrograms) m_Seen.insert(k);
    std::ifstream in(m_Path);
    std::string line;
    while (std::getline(in, line)) {
      std::size_t at = line.find("0x");
      if (at != std::string::npos && line.find_first_not_of(' ') == at)
        m_Seen.insert(std::strtoull(line.c_str() + at, nullptr, 16));
    }
  }

  std::string m_Path;
  std::mutex m_Lock;
  std::set<ProgramKey> m_Seen;
};

ProgramUniforms LocationsOf(GLuint p) {
  auto u = [p](const char* name) { return glGetUniformLocation(p, name); };
  return ProgramUniforms{u("uViewport"),     u("uOffset"),       u("uWorldViewProj"), u("uWorld"),
                         u("uAmbient"),      u("uMatDiffuse"),   u("uMatAmbient"),    u("uMatEmissive"),
                         u("uLightDiffuse"), u("uLightAmbient"), u("uLightDir"),      u("uLightPos"),
                         u("uLightAtt"),     u("uTextureFactor"), u("uAlphaRef"),     u("uFogColor"),
                         u("uFogStart"),     u("uFogEnd"),       u("uFogDensity")};
}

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
  glUseProgram(name);
  GLint texture = glGetUniformLocation(name, "uTexture");
  if (texture >= 0) glUniform1i(texture, 0);
  return p;
}

void ProgramCache::BuildKnown() {
  auto start = std::chrono::steady_clock::now();
  for (ProgramKey key : kKnownPrograms) {
    ProgramChoices choices;
    if (!UnpackProgramKey(key, &choices) || m_Programs.count(key)) continue;
    ++m_Stats.known;
    auto p = Build(GeneratedVertexShader(choices), GeneratedFragmentShader(choices), choices.lights);
    if (!p) {
      ++m_Stats.failed;
      continue;
    }
    m_Programs.emplace(key, std::move(p));
    ++m_Stats.builtAtStart;
  }
  glUseProgram(0);
  m_Stats.startMilliseconds += MillisecondsSince(start);
}

DeviceProgram* ProgramCache::Get(ProgramKey key) {
  auto it = m_Programs.find(key);
  if (it != m_Programs.end()) return it->second.get();
  auto start = std::chrono::steady_clock::now();
  ProgramChoices choices;
  std::unique_ptr<DeviceProgram> p;
  if (UnpackProgramKey(key, &choices)) {
    KeyRecorder::Instance().Record(key, choices);
    p = Build(GeneratedVertexShader(choices), GeneratedFragmentShader(choices), choices.lights);
  }
  if (p) {
    ++m_Stats.builtLater;
  } else {
    ++m_Stats.failed;
  }
  m_Stats.laterMilliseconds += MillisecondsSince(start);
  // A failed key is remembered as null so that it is not built again at every draw.
  return m_Programs.emplace(key, std::move(p)).first->second.get();
}

DeviceProgram* ProgramCache::Reference() {
  if (!m_Reference) {
    m_Reference = Build(ReferenceVertexShader(), ReferenceFragmentShader(), 8);
    if (m_Reference) m_Reference->switches = std::make_unique<ReferenceSwitches>(SwitchesOf(m_Reference->name));
  }
  return m_Reference.get();
}

void ProgramCache::Clear() {
  for (auto& [key, p] : m_Programs)
    if (p) glDeleteProgram(p->name);
  m_Programs.clear();
  if (m_Reference) glDeleteProgram(m_Reference->name);
  m_Reference.reset();
}

}  // namespace compat
