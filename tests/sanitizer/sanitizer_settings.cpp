// Settings that every program of a sanitizer build is linked with (the game, its tools, the tests
// and the fuzz targets), so that they report alike whether ctest, a script or a person starts them.
#include <dlfcn.h>

#define SANITIZER_HOOK extern "C" __attribute__((used, visibility("default"))) const char*

// Full stacks in undefined-behaviour reports (every report stops the program: the build uses
// -fno-sanitize-recover).
SANITIZER_HOOK __ubsan_default_options() { return "print_stacktrace=1"; }

// Leaks that LeakSanitizer finds in system libraries, not in this project's code: each names the
// library whose own allocation it is. A leak whose allocation is made by our code is never
// matched by these.
SANITIZER_HOOK __lsan_default_suppressions() {
  return
      // SDL's video and input start-up talks to the session bus; libdbus keeps its connection
      // buffers until the process ends and never frees them.
      "leak:libdbus-1.so\n";
}

// The table of suppressions used is noise in every test's output.
SANITIZER_HOOK __lsan_default_options() { return "print_suppressions=0"; }

namespace {

// Mesa unloads its GL driver when the display closes (SDL_Quit), before LeakSanitizer looks at
// the heap: the blocks that the driver's own data still points to then look leaked, and belong to
// no library that a suppression could name. Loaded here first and never unloaded, the driver
// keeps them reachable to the end.
__attribute__((constructor)) void KeepTheGlDriverLoaded() {
  dlopen(BRISVANE_DRI_DIR "/swrast_dri.so", RTLD_LAZY | RTLD_NODELETE);
}

}  // namespace
