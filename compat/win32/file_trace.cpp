// The trace of opened data files (see file_trace.h).
#include "compat/win32/file_trace.h"

#include <cstdio>
#include <mutex>
#include <string>

#include "compat/win32/keyboard.h"
#include "compat/win32/test_env.h"

namespace compat {
namespace {

struct Trace {
  std::mutex lock;
  std::string path;  // the file `out` appends to
  std::FILE* out = nullptr;
};

Trace& TheTrace() {
  static Trace trace;
  return trace;
}

}  // namespace

void TraceFileOpen(const char* windowsPath) {
  const std::string& wanted = GetTestEnvironment().traceFile;
  if (wanted.empty() || !windowsPath) return;
  const long frame = CurrentInputFrame();
  Trace& trace = TheTrace();
  std::lock_guard<std::mutex> guard(trace.lock);
  if (!trace.out || trace.path != wanted) {
    if (trace.out) std::fclose(trace.out);
    trace.out = std::fopen(wanted.c_str(), "a");
    trace.path = wanted;
    if (!trace.out) return;
  }
  std::fprintf(trace.out, "%ld %s\n", frame, windowsPath);
  std::fflush(trace.out);  // a run that ends abruptly keeps every line
}

}  // namespace compat
