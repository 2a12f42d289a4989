// The configuration program's real window under X11 carries both of the game's icons.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// Last: Xlib's macros (None, Bool, Status) would clash with the test framework's names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace fs = std::filesystem;

namespace {

unsigned long CardinalProperty(Display* display, ::Window window, const char* name, std::vector<unsigned long>* all) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const Atom atom = XInternAtom(display, name, False);
  if (XGetWindowProperty(display, window, atom, 0, 1 << 20, False, XA_CARDINAL, &type, &format, &count, &after,
                         &data) != Success || !data)
    return 0;
  const auto* v = reinterpret_cast<const unsigned long*>(data);
  if (all) all->assign(v, v + count);
  const unsigned long first = count ? v[0] : 0;
  XFree(data);
  return first;
}

// The sizes of the pictures in a window's _NET_WM_ICON, in order.
std::vector<std::pair<unsigned long, unsigned long>> IconSizes(Display* display, ::Window window) {
  std::vector<unsigned long> v;
  CardinalProperty(display, window, "_NET_WM_ICON", &v);
  std::vector<std::pair<unsigned long, unsigned long>> sizes;
  for (std::size_t i = 0; i + 2 <= v.size();) {
    const unsigned long w = v[i], h = v[i + 1];
    if (w * h > v.size() - i - 2) break;
    sizes.emplace_back(w, h);
    i += 2 + w * h;
  }
  return sizes;
}

// The shown top-level window of process `pid` whose first pixel has been drawn in the program's
// background colour, so that the program is done making its window; 0 while there is none.
::Window DrawnWindowOf(Display* display, pid_t pid) {
  ::Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return 0;
  ::Window found = 0;
  for (unsigned i = 0; i < count && !found; ++i) {
    if (CardinalProperty(display, children[i], "_NET_WM_PID", nullptr) != static_cast<unsigned long>(pid)) continue;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable) continue;
    XImage* image = XGetImage(display, children[i], 2, 2, 1, 1, AllPlanes, ZPixmap);
    if (!image) continue;
    const unsigned long pixel = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    if (pixel == 0x101830ul) found = children[i];  // red 16, green 24, blue 48
  }
  if (children) XFree(children);
  return found;
}

// The program's windows come and go while the test looks at them: a request about a window
// just destroyed fails, and is only a window not found.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

TEST(ConfigWindow, CarriesTheLargeAndTheSmallIcon) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) GTEST_SKIP() << "no X display";
  const auto oldHandler = XSetErrorHandler(&IgnoreXError);
  const fs::path dir = fs::temp_directory_path() / ("brisvane_config_icon_" + std::to_string(getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "Config.dat") << "0 0 1 0 0 0 0\n";
  const std::string program = std::string(BRISVANE_GAME_DIR) + "/brisvane-config";
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    unsetenv("BRISVANE_HEADLESS");
    if (chdir(dir.c_str()) == 0) execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  ::Window window = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!window && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    window = DrawnWindowOf(display, child);
  }
  std::vector<std::pair<unsigned long, unsigned long>> sizes;
  if (window) sizes = IconSizes(display, window);
  kill(child, SIGTERM);  // SDL turns it into a quit: the program ends without saving
  int status = 0;
  waitpid(child, &status, 0);
  XCloseDisplay(display);
  XSetErrorHandler(oldHandler);
  fs::remove_all(dir);
  ASSERT_NE(window, 0ul) << "the program showed no drawn window";
  const std::vector<std::pair<unsigned long, unsigned long>> expected{{32, 32}, {16, 16}};
  EXPECT_EQ(sizes, expected);
}

}  // namespace
