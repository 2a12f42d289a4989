// The built-in table of draw states and the recording of new ones.
#include "compat/d3d9/state_table.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <unordered_set>

namespace compat {
namespace {

// The leading pair of zeros is no key (it only keeps the array from being empty).
constexpr DrawStateKey kTable[] = {
    {0, 0},
#include "compat/d3d9/state_table.inc"
};

bool Valid(const DrawStateKey& k) {
  ProgramChoices program;
  PipelineState pipeline;
  return UnpackProgramKey(k.program, &program) && UnpackPipelineKey(k.pipeline, &pipeline);
}

class Recorder {
 public:
  static Recorder& Instance() {
    static Recorder* recorder = new Recorder;  // used until the last device goes
    return *recorder;
  }

  void Record(const DrawStateKey& key) {
    if (m_Path.empty()) return;
    std::lock_guard<std::mutex> guard(m_Lock);
    if (!m_Seen.insert(key).second) return;
    ProgramChoices program;
    PipelineState pipeline;
    if (!UnpackProgramKey(key.program, &program) || !UnpackPipelineKey(key.pipeline, &pipeline)) return;
    if (std::FILE* f = std::fopen(m_Path.c_str(), "a")) {
      std::fprintf(f, "    {0x%016" PRIx64 "ull, 0x%016" PRIx64 "ull},  // %s | %s\n", key.program, key.pipeline,
                   DescribeProgram(program).c_str(), DescribePipeline(pipeline).c_str());
      std::fclose(f);
    }
  }

 private:
  Recorder() {
    const char* path = std::getenv("BRISVANE_DRAW_STATES");
    if (!path || !*path) return;
    m_Path = path;
    for (const DrawStateKey& k : kTable) m_Seen.insert(k);
    // Lines of earlier runs: "{0xPROGRAM, 0xPIPELINE},".
    std::ifstream in(m_Path);
    std::string line;
    while (std::getline(in, line)) {
      DrawStateKey k;
      if (std::sscanf(line.c_str(), " {0x%" SCNx64 "ull, 0x%" SCNx64, &k.program, &k.pipeline) == 2) m_Seen.insert(k);
    }
  }

  std::string m_Path;
  std::mutex m_Lock;
  std::unordered_set<DrawStateKey, DrawStateKeyHash> m_Seen;
};

}  // namespace

const std::vector<DrawStateKey>& KnownDrawStates() {
  static const std::vector<DrawStateKey> known = [] {
    std::vector<DrawStateKey> v;
    for (const DrawStateKey& k : kTable)
      if (Valid(k)) v.push_back(k);
    return v;
  }();
  return known;
}

void RecordDrawState(const DrawStateKey& key) { Recorder::Instance().Record(key); }

}  // namespace compat
