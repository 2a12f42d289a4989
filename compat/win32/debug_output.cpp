// Debugger output to standard error.
#include "compat/win32/debug_output.h"

#include <atomic>
#include <cstdio>

namespace compat {
namespace {
// The sink is atomic so that it can be swapped while other threads write. nullptr means standard
// error.
std::atomic<DebugOutputSink> g_sink{nullptr};
}

DebugOutputSink SetDebugOutputSinkForTesting(DebugOutputSink sink) { return g_sink.exchange(sink); }

}  // namespace compat

void OutputDebugStringA(LPCSTR text) {
  if (!text) return;
  // The sink is loaded once, so the one called is the one that was checked.
  if (compat::DebugOutputSink sink = compat::g_sink.load()) {
    sink(text);
    return;
  }
  std::fputs(text, stderr);
}
