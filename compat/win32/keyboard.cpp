// Keyboard state, the input script and the frame limit (see keyboard.h).
#include "compat/win32/keyboard.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <sstream>

#include "compat/crt/small_file.h"
#include "compat/win32/test_env.h"
#include "compat/win32/thread.h"

namespace compat {
namespace {

// A script of a whole played game is some kilobytes; every span it holds is looked at for every
// key in every frame.
constexpr std::uint64_t kMaxScriptBytes = 1u << 20;

struct KeyboardState {
  std::mutex lock;
  BYTE keys[256] = {};
  bool loaded = false;        // the test settings have been applied
  bool scripted = false;      // the script replaces the keyboard
  InputScript script;
  long maxFrames = -1;
  long polls = 0;
};

KeyboardState& State() {
  static KeyboardState state;
  return state;
}

// Reads the script named by the environment (once); reports a bad script on standard error.
void LoadScript(KeyboardState& s, const std::string& path) {
  s.scripted = !path.empty();
  s.script = InputScript();
  if (path.empty()) return;
  std::string text;
  if (!ReadSmallFile(path, kMaxScriptBytes, &text)) {
    std::fprintf(stderr,
                 "BRISVANE_INPUT: cannot read the input script \"%s\", or it is larger than %u bytes; running "
                 "without scripted keys\n",
                 path.c_str(), static_cast<unsigned>(kMaxScriptBytes));
    return;
  }
  std::string error;
  if (!s.script.Parse(text, &error)) {
    std::fprintf(stderr, "BRISVANE_INPUT: %s: %s; running without scripted keys\n", path.c_str(), error.c_str());
    s.script = InputScript();
  }
}

void EnsureLoaded(KeyboardState& s) {
  if (s.loaded) return;
  s.loaded = true;
  const TestEnvironment& env = GetTestEnvironment();
  LoadScript(s, env.inputScript);
  s.maxFrames = env.maxFrames;
}

bool ParseFrame(const std::string& text, long* value) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  if (text.size() > 9) return false;
  *value = std::stol(text);
  return true;
}

}  // namespace

int ScriptKeyCode(const std::string& name) {
  static const struct {
    const char* name;
    int key;
  } kKeys[] = {{"Left", VK_LEFT}, {"Right", VK_RIGHT}, {"Up", VK_UP}, {"Down", VK_DOWN}, {"Z", 'Z'},
               {"X", 'X'},        {"C", 'C'},          {"V", 'V'},    {"Esc", VK_ESCAPE}};
  for (const auto& k : kKeys)
    if (name == k.name) return k.key;
  if (name.size() >= 2 && name[0] == 'F') {
    long n = 0;
    if (ParseFrame(name.substr(1), &n) && n >= 1 && n <= 12 && name[1] != '0') return VK_F1 + static_cast<int>(n) - 1;
  }
  return -1;
}

bool InputScript::Parse(const std::string& text, std::string* error) {
  std::vector<Span> spans;
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  auto fail = [&](const std::string& what) {
    if (error) *error = "line " + std::to_string(number) + ": " + what;
    return false;
  };
  while (std::getline(lines, line)) {
    ++number;
    if (const std::size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    std::istringstream words(line);
    std::string range;
    if (!(words >> range)) continue;
    long first = 0, last = 0;
    const std::size_t dash = range.find('-');
    if (dash == std::string::npos) {
      if (!ParseFrame(range, &first)) return fail("bad frame \"" + range + "\"");
      last = first;
    } else if (!ParseFrame(range.substr(0, dash), &first) || !ParseFrame(range.substr(dash + 1), &last)) {
      return fail("bad frame range \"" + range + "\"");
    } else if (last < first) {
      return fail("frame range \"" + range + "\" ends before it starts");
    }
    std::string key;
    int keys = 0;
    while (words >> key) {
      const int code = ScriptKeyCode(key);
      if (code < 0) return fail("unknown key \"" + key + "\"");
      spans.push_back({first, last, code});
      ++keys;
    }
    if (keys == 0) return fail("no key after \"" + range + "\"");
  }
  spans_ = std::move(spans);
  return true;
}

bool InputScript::IsHeld(long frame, int virtualKey) const {
  for (const Span& s : spans_)
    if (s.key == virtualKey && frame >= s.first && frame <= s.last) return true;
  return false;
}

void SetKeyDown(int virtualKey, bool down) {
  if (virtualKey < 0 || virtualKey > 255) return;
  KeyboardState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  s.keys[virtualKey] = down ? 0x80 : 0;
}

void ReleaseAllKeys() {
  KeyboardState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  std::memset(s.keys, 0, sizeof s.keys);
}

long CurrentInputFrame() {
  KeyboardState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  return s.polls > 0 ? s.polls - 1 : 0;
}

void ResetInputForTesting(const char* scriptPath, long maxFrames) {
  KeyboardState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  s.loaded = true;
  s.polls = 0;
  std::memset(s.keys, 0, sizeof s.keys);
  LoadScript(s, scriptPath ? scriptPath : "");
  s.maxFrames = maxFrames;
}

}  // namespace compat

BOOL GetKeyboardState(PBYTE keyState) {
  if (!keyState) return FALSE;
  // In fast mode the frames follow one another far faster than 60 a second, while a started
  // thread (the stage loader) works in real time: how many frames its work would span depends on
  // how busy the machine is. Each poll first lets such threads run to their end, so that a run
  // with the same input and seed plays the same frames every time.
  if (compat::GetTestEnvironment().fast) compat::WaitForStartedThreads(compat::kFastThreadWaitMs);
  compat::KeyboardState& s = compat::State();
  std::lock_guard<std::mutex> guard(s.lock);
  compat::EnsureLoaded(s);
  const long frame = s.polls++;
  if (s.scripted) {
    std::memset(keyState, 0, 256);
    for (int key = 0; key < 256; ++key)
      if (s.script.IsHeld(frame, key)) keyState[key] = 0x80;
  } else {
    std::memcpy(keyState, s.keys, 256);
  }
  if (s.maxFrames >= 0 && frame >= s.maxFrames) keyState[VK_ESCAPE] = 0x80;
  return TRUE;
}
