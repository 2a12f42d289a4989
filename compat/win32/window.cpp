// Windows, classes, the message queue and the desktop-window services over SDL2 (see window.h).
#include "compat/win32/window.h"

#include <SDL.h>
#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "compat/crt/replace_file.h"
#include "compat/crt/small_file.h"
#include "compat/win32/icon.h"
#include "compat/win32/keyboard.h"
#include "compat/win32/runtime_folder.h"
#include "compat/win32/sdl_bridge.h"
#include "compat/win32/test_env.h"
#include "compat/win32/timing.h"

namespace compat {
namespace {

// The frame that AdjustWindowRect adds for a captioned window (and CreateWindowExA takes off).
constexpr int kBorder = 3;
constexpr int kCaption = 19;

// A fixed token that is never in the window list; CreateWindowExA treats it as a parent of none,
// so such windows count as top-level.
const HWND kDesktopWindow = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x8));
// GetModuleHandleA returns this for any name.
const HINSTANCE kModule = reinterpret_cast<HINSTANCE>(static_cast<std::uintptr_t>(0x400000));

// Filled by RegisterClassExA; CreateWindowExA copies the procedure and name into each window, so
// unregistering a class leaves windows already made unchanged.
struct WindowClass {
  WNDPROC proc = nullptr;
  std::string name;
  int icon = 0;       // resource numbers of the class's icons (0: none)
  int smallIcon = 0;
};

// A window of this process; owner is null for top-level windows, and only those are published to
// the shared list or listed by EnumWindows.
struct Window {
  HWND hwnd = nullptr;
  SDL_Window* sdl = nullptr;
  WNDPROC proc = nullptr;
  std::string className;
  std::string title;
  DWORD style = 0;
  HWND owner = nullptr;
  bool visible = false;
  bool active = false;
  // Combined with the process id into the entry name: process 4321 with id 2 gives "4321.2".
  unsigned id = 0;  // this process's number for the window in the shared window list
};

// A window that another running instance of this game shows.
struct ForeignWindow {
  // Made up locally from nextForeign and kept across scans for the same entry, so a handle stays
  // valid while the other instance keeps the window.
  HWND hwnd;
  DWORD pid;
  std::string entry;  // its file in the shared window list
  std::string title;
  std::string className;
  bool visible;
};

// Every field is guarded by lock; it is recursive because functions that hold it call others that
// take it again, such as GetWindowPlacement calling GetWindowRect.
struct WindowSystem {
  std::recursive_mutex lock;
  std::map<std::string, WindowClass> classes;
  std::vector<Window> windows;  // creation order
  std::map<std::string, ForeignWindow> foreign;
  // Each new foreign entry adds 0x10 before use, so the first handle handed out is 0x7F000010.
  std::uintptr_t nextForeign = 0x7F000000;
  // Posted messages in order; PeekMessageA takes from the front, and a pending quit is reported
  // only once this is empty.
  std::deque<MSG> queue;
  bool quitPending = false;
  int quitCode = 0;
  bool videoReady = false;
  bool videoFailed = false;
  // Starts at 0, so the cursor shows; it is hidden while the count is below zero.
  int cursorCount = 0;
  unsigned nextId = 1;
  // SDL ticks of the last raise poll; 0 means none has run yet.
  DWORD lastRaisePoll = 0;
};

WindowSystem& Sys() {
  static WindowSystem* system = new WindowSystem;  // used until the very end of the process
  return *system;
}

// Video is tried once: a failure is remembered, so later calls answer false without retrying or
// logging again.
bool EnsureVideo() {
  WindowSystem& s = Sys();
  if (s.videoReady) return true;
  if (s.videoFailed) return false;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "video: %s\n", SDL_GetError());
    s.videoFailed = true;
    return false;
  }
  s.videoReady = true;
  SDL_ShowCursor(s.cursorCount >= 0 ? SDL_ENABLE : SDL_DISABLE);  // a count set before video came up
  return true;
}

// Returns a pointer into the window vector, which goes stale when a window is created or
// destroyed, so it must not be kept across such calls.
Window* Find(HWND hwnd) {
  for (Window& w : Sys().windows)
    if (w.hwnd == hwnd) return &w;
  return nullptr;
}

Window* FindSdl(Uint32 windowId) {
  for (Window& w : Sys().windows)
    if (w.sdl && SDL_GetWindowID(w.sdl) == windowId) return &w;
  return nullptr;
}

// Knows only what the last scan found; IsWindow and IsWindowVisible do not rescan, so they see
// foreign windows only after ShowWindow, SetForegroundWindow or EnumWindows has scanned.
ForeignWindow* FindForeign(HWND hwnd) {
  for (auto& [entry, f] : Sys().foreign)
    if (f.hwnd == hwnd) return &f;
  return nullptr;
}

// The shared list's folder; "" when the meeting folder is refused, and then no window is
// published and no other instance's window is seen.
std::string WindowListFolder() {
  const std::string runtime = RuntimeFolder();
  if (runtime.empty()) return "";
  const std::string folder = runtime + "/windows";
  ::mkdir(folder.c_str(), 0700);
  return folder;
}

std::string EntryName(unsigned id) { return std::to_string(::getpid()) + "." + std::to_string(id); }

// Publishes a top-level window in the shared list, so other instances can find and raise it.
void Publish(const Window& w) {
  const std::string folder = WindowListFolder();
  if (folder.empty()) return;
  // Three lines, title, class and 1 or 0 for visible, in the order ScanForeignWindows reads them
  // back.
  const std::string entry = w.title + "\n" + w.className + "\n" + (w.visible ? "1" : "0") + "\n";
  // Replacing the existing entry lets a later Publish after a title or visibility change update it
  // in place.
  compat::WriteWholeFile(folder + "/" + EntryName(w.id), entry.data(), entry.size(), compat::ExistingName::kReplace);
}

void Unpublish(const Window& w) {
  const std::string folder = WindowListFolder();
  if (folder.empty()) return;
  const std::string path = folder + "/" + EntryName(w.id);
  std::remove(path.c_str());
  // Any raise request still waiting for this window goes too, so none is left behind.
  std::remove((path + ".raise").c_str());
}

// Registered with atexit by the first top-level CreateWindowExA; it removes the entries of windows
// still open at a normal exit.
void RemovePublishedAtExit() {
  WindowSystem& s = Sys();
  std::lock_guard<std::recursive_mutex> guard(s.lock);
  for (const Window& w : s.windows) Unpublish(w);
}

// Asks the instance that shows a foreign window to restore and raise it.
void RequestRaise(const ForeignWindow& f) {
  const std::string folder = WindowListFolder();
  static const char kRequest[] = "raise\n";
  if (!folder.empty()) {
    // The request is a file beside the foreign entry; the owning process finds it in
    // PollRaiseRequests and deletes it.
    compat::WriteWholeFile(folder + "/" + f.entry + ".raise", kRequest, sizeof kRequest - 1,
                           compat::ExistingName::kReplace);
  }
}

void RaiseOwn(Window& w) {
  if (!w.sdl) return;
  // A minimized window is restored first so that showing and raising bring it back on screen.
  if (SDL_GetWindowFlags(w.sdl) & SDL_WINDOW_MINIMIZED) SDL_RestoreWindow(w.sdl);
  SDL_ShowWindow(w.sdl);
  SDL_RaiseWindow(w.sdl);
}

// Serves the raise requests of other instances (checked a few times a second).
void PollRaiseRequests() {
  WindowSystem& s = Sys();
  const DWORD now = SDL_GetTicks();
  // The unsigned difference stays right across the wrap of the tick count; with the last poll at
  // 1000 and now 1150, the difference of 150 skips this call, while a last poll of 0 never skips.
  if (now - s.lastRaisePoll < 200 && s.lastRaisePoll != 0) return;
  s.lastRaisePoll = now;
  const std::string folder = WindowListFolder();
  if (folder.empty()) return;
  for (Window& w : s.windows) {
    const std::string request = folder + "/" + EntryName(w.id) + ".raise";
    // Only the file's presence matters; it is removed before raising, so each request is served
    // once.
    if (::access(request.c_str(), F_OK) == 0) {
      std::remove(request.c_str());
      RaiseOwn(w);
    }
  }
}

// Refreshes the list of other instances' windows, dropping those whose process is gone.
void ScanForeignWindows() {
  WindowSystem& s = Sys();
  const std::string folder = WindowListFolder();
  if (folder.empty()) {
    s.foreign.clear();
    return;
  }
  // The dot is part of the prefix, so process 12 skips its own "12.x" entries but not "123.x".
  const std::string ownPrefix = std::to_string(::getpid()) + ".";
  std::map<std::string, ForeignWindow> found;
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (dirent* e = ::readdir(dir)) {
      const std::string name = e->d_name;
      const std::size_t dot = name.find('.');
      // Exactly one dot, not at the start: this skips ".", "..", and the ".raise" request files,
      // which have two dots.
      if (dot == std::string::npos || dot == 0 || name.find('.', dot + 1) != std::string::npos) continue;
      if (name.compare(0, ownPrefix.size(), ownPrefix) == 0) continue;
      const std::string pidText = name.substr(0, dot);
      if (pidText.find_first_not_of("0123456789") != std::string::npos) continue;
      const DWORD pid = static_cast<DWORD>(std::stoul(pidText));
      // Signal 0 only probes the process; only ESRCH counts as gone, so an entry of a live process
      // this user may not signal is kept.
      if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
        std::remove((folder + "/" + name).c_str());  // left behind by an instance that died
        continue;
      }
      // Another instance's entry: three short lines. Read as a regular file only, so that
      // nothing put in the shared folder can stall the window list.
      std::string entry;
      compat::ReadSmallFile(folder + "/" + name, 64 * 1024, &entry);
      std::istringstream in(entry);
      ForeignWindow f{nullptr, pid, name, "", "", false};
      std::string visible;
      std::getline(in, f.title);
      std::getline(in, f.className);
      std::getline(in, visible);
      f.visible = visible == "1";
      auto old = s.foreign.find(name);
      // An entry seen before keeps its handle; a new one takes the next from the counter.
      f.hwnd = old != s.foreign.end() ? old->second.hwnd : reinterpret_cast<HWND>(s.nextForeign += 0x10);
      found[name] = f;
    }
    ::closedir(dir);
  }
  // Entries no longer on disk drop out here, and pointers from earlier FindForeign calls go stale.
  s.foreign = std::move(found);
}

void Post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  MSG msg{};
  msg.hwnd = hwnd;
  msg.message = message;
  msg.wParam = wParam;
  msg.lParam = lParam;
  msg.time = timeGetTime();
  WindowSystem& s = Sys();
  std::lock_guard<std::recursive_mutex> guard(s.lock);
  // Paint messages are merged: a window never has more than one WM_PAINT waiting in the queue.
  if (message == WM_PAINT)
    for (const MSG& m : s.queue)
      if (m.hwnd == hwnd && m.message == WM_PAINT) return;
  s.queue.push_back(msg);
}

// The lock is released before the window procedure runs, so other threads are not held up by it;
// an unknown handle answers 0 without calling anything.
LRESULT Call(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  WNDPROC proc = nullptr;
  {
    WindowSystem& s = Sys();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    if (Window* w = Find(hwnd)) proc = w->proc;
  }
  return proc ? proc(hwnd, message, wParam, lParam) : 0;
}

// An unchanged state posts nothing, so focus events do not repeat WM_ACTIVATE; on deactivation
// ReleaseAllKeys is called before the message is posted.
void SetActive(Window& w, bool active) {
  if (w.active == active) return;
  w.active = active;
  if (!active) ReleaseAllKeys();
  Post(w.hwnd, WM_ACTIVATE, active ? WA_ACTIVE : WA_INACTIVE, 0);
}

// The platform's virtual key for an SDL key: letters and digits by the key they produce (the
// keyboard layout decides, as on the platform), the other keys by position.
int VirtualKeyOf(const SDL_Keysym& key) {
  // Example: SDLK_c gives 'C'; an unmapped key gives -1, and PumpEvents drops its event.
  if (key.sym >= SDLK_a && key.sym <= SDLK_z) return 'A' + (key.sym - SDLK_a);
  if (key.sym >= SDLK_0 && key.sym <= SDLK_9) return '0' + (key.sym - SDLK_0);
  const SDL_Scancode sc = key.scancode;
  // SDL's F1 to F12 scancodes and the platform's VK_F1 to VK_F12 are both consecutive, so the
  // offset carries over.
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) return VK_F1 + (sc - SDL_SCANCODE_F1);
  switch (sc) {
    case SDL_SCANCODE_LEFT: return VK_LEFT;
    case SDL_SCANCODE_RIGHT: return VK_RIGHT;
    case SDL_SCANCODE_UP: return VK_UP;
    case SDL_SCANCODE_DOWN: return VK_DOWN;
    case SDL_SCANCODE_ESCAPE: return VK_ESCAPE;
    case SDL_SCANCODE_RETURN: return VK_RETURN;
    case SDL_SCANCODE_KP_ENTER: return VK_RETURN;
    case SDL_SCANCODE_SPACE: return VK_SPACE;
    case SDL_SCANCODE_TAB: return VK_TAB;
    case SDL_SCANCODE_BACKSPACE: return VK_BACK;
    case SDL_SCANCODE_LSHIFT: case SDL_SCANCODE_RSHIFT: return VK_SHIFT;
    case SDL_SCANCODE_LCTRL: case SDL_SCANCODE_RCTRL: return VK_CONTROL;
    case SDL_SCANCODE_LALT: case SDL_SCANCODE_RALT: return VK_MENU;
    case SDL_SCANCODE_PAUSE: return VK_PAUSE;
    case SDL_SCANCODE_PAGEUP: return VK_PRIOR;
    case SDL_SCANCODE_PAGEDOWN: return VK_NEXT;
    case SDL_SCANCODE_HOME: return VK_HOME;
    case SDL_SCANCODE_END: return VK_END;
    case SDL_SCANCODE_INSERT: return VK_INSERT;
    case SDL_SCANCODE_DELETE: return VK_DELETE;
    case SDL_SCANCODE_KP_0: return VK_NUMPAD0;
    case SDL_SCANCODE_KP_1: return VK_NUMPAD1;
    case SDL_SCANCODE_KP_2: return VK_NUMPAD2;
    case SDL_SCANCODE_KP_3: return VK_NUMPAD3;
    case SDL_SCANCODE_KP_4: return VK_NUMPAD4;
    case SDL_SCANCODE_KP_5: return VK_NUMPAD5;
    case SDL_SCANCODE_KP_6: return VK_NUMPAD6;
    case SDL_SCANCODE_KP_7: return VK_NUMPAD7;
    case SDL_SCANCODE_KP_8: return VK_NUMPAD8;
    case SDL_SCANCODE_KP_9: return VK_NUMPAD9;
    default: return -1;
  }
}

// Turns the pending SDL events into messages.
void PumpEvents() {
  WindowSystem& s = Sys();
  // Before video is up there are no SDL events to turn into messages.
  if (!s.videoReady) return;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    // Taken for each event, not for the whole loop.
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    switch (e.type) {
      case SDL_WINDOWEVENT: {
        Window* w = FindSdl(e.window.windowID);
        if (!w) break;
        switch (e.window.event) {
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            SetActive(*w, true);
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            // Nothing gives a headless window the focus back, so it stays active there.
            if (!GetTestEnvironment().headless) SetActive(*w, false);
            break;
          case SDL_WINDOWEVENT_CLOSE:
            Post(w->hwnd, WM_CLOSE, 0, 0);
            break;
          case SDL_WINDOWEVENT_EXPOSED:
            Post(w->hwnd, WM_PAINT, 0, 0);
            break;
          default:
            break;
        }
        break;
      }
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        Window* w = FindSdl(e.key.windowID);
        const int vk = VirtualKeyOf(e.key.keysym);
        if (vk < 0) break;
        const bool down = e.type == SDL_KEYDOWN;
        SetKeyDown(vk, down);
        // Following the platform's key-message layout: a repeat count of 1 in the low word and the
        // scancode's low byte in bits 16 to 23; bit 30 marks a repeat or release and bit 31 a
        // release, so releasing scancode 0x29 gives 1 | 0x29 << 16 | 1 << 30 | 1 << 31.
        LPARAM lParam = 1 | (static_cast<LPARAM>(e.key.keysym.scancode & 0xFF) << 16);
        if (down && e.key.repeat) lParam |= 1L << 30;
        if (!down) lParam |= (1L << 30) | (1L << 31);
        // A key whose window is not found is posted with a null handle, which DispatchMessageA
        // does not deliver, so only the message loop sees it.
        Post(w ? w->hwnd : nullptr, down ? WM_KEYDOWN : WM_KEYUP, static_cast<WPARAM>(vk), lParam);
        break;
      }
      case SDL_QUIT:
        // An interrupt from the terminal closes the first window, as its close button would.
        for (Window& w : s.windows)
          if (w.sdl) {
            Post(w.hwnd, WM_CLOSE, 0, 0);
            break;
          }
        break;
      default:
        break;
    }
  }
}

// WS_CAPTION spans more than one bit, so the whole mask is compared. Example: a captioned style
// gives 3 on the left, right and bottom and 22 on top, so AdjustWindowRect turns a 640×480 client
// area into 646×505.
void FrameOf(DWORD style, int* left, int* top, int* right, int* bottom) {
  *left = *top = *right = *bottom = 0;
  if ((style & WS_CAPTION) == WS_CAPTION || (style & WS_BORDER) || (style & WS_THICKFRAME)) {
    *left = *right = *bottom = kBorder;
    *top = kBorder + ((style & WS_CAPTION) == WS_CAPTION ? kCaption : 0);
  }
}

}  // namespace
}  // namespace compat

using compat::Sys;

HMODULE GetModuleHandleA(LPCSTR) { return compat::kModule; }

HICON LoadIconA(HINSTANCE, LPCSTR name) {
  // A numbered resource keeps its number in the token (see compat::IconResourceOf); named icons
  // and the system's own have no picture here.
  const auto value = reinterpret_cast<std::uintptr_t>(name);
  // Numbered resources (values up to 0xFFFF) keep their number in the low bits, so 101 becomes
  // 0x10065; any named icon gives one shared token.
  return reinterpret_cast<HICON>(value <= 0xFFFF ? value | 0x10000 : 0x30000);
}

HCURSOR LoadCursorA(HINSTANCE, LPCSTR name) {
  return reinterpret_cast<HCURSOR>(reinterpret_cast<std::uintptr_t>(name) | 0x20000);
}

ATOM RegisterClassExA(const WNDCLASSEXA* windowClass) {
  if (!windowClass || !windowClass->lpszClassName || !windowClass->lpfnWndProc) return 0;
  auto& s = Sys();
  std::lock_guard<std::recursive_mutex> guard(s.lock);
  const std::string name = windowClass->lpszClassName;
  // A duplicate name is refused with 0; the atom counts the classes, so the first registration
  // returns 0xC001.
  if (s.classes.count(name)) return 0;
  s.classes[name] = {windowClass->lpfnWndProc, name, compat::IconResourceOf(windowClass->hIcon),
                     compat::IconResourceOf(windowClass->hIconSm)};
  return static_cast<ATOM>(0xC000 + s.classes.size());
}

BOOL UnregisterClassA(LPCSTR className, HINSTANCE) {
  if (!className) return FALSE;
  auto& s = Sys();
  std::lock_guard<std::recursive_mutex> guard(s.lock);
  return s.classes.erase(className) ? TRUE : FALSE;
}

BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL, DWORD) {
  if (!rect) return FALSE;
  int l, t, r, b;
  compat::FrameOf(style, &l, &t, &r, &b);
  rect->left -= l;
  rect->top -= t;
  rect->right += r;
  rect->bottom += b;
  return TRUE;
}

BOOL AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu) { return AdjustWindowRectEx(rect, style, menu, 0); }

int GetSystemMetrics(int index) {
  if (index != SM_CXSCREEN && index != SM_CYSCREEN) return 0;
  std::lock_guard<std::recursive_mutex> guard(Sys().lock);
  SDL_DisplayMode mode;
  // Falls back to 640×480 when video cannot start or the display mode cannot be read.
  if (!compat::EnsureVideo() || SDL_GetDesktopDisplayMode(0, &mode) != 0) return index == SM_CXSCREEN ? 640 : 480;
  return index == SM_CXSCREEN ? mode.w : mode.h;
}

HWND GetDesktopWindow() { return compat::kDesktopWindow; }

// Checks the class and video, creates a hidden SDL window of client size, records and publishes it
// under the lock, then sends WM_CREATE without the lock and shows the window if WS_VISIBLE is set.
HWND CreateWindowExA(DWORD, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width, int height,
                     HWND parent, HMENU, HINSTANCE, LPVOID) {
  auto& s = Sys();
  // A local copy, because the vector entry may move when the window procedure creates or destroys
  // windows during WM_CREATE.
  compat::Window w;
  {
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    auto it = className ? s.classes.find(className) : s.classes.end();
    if (it == s.classes.end() || !compat::EnsureVideo()) return nullptr;
    int l, t, r, b;
    compat::FrameOf(style, &l, &t, &r, &b);
    // CW_USEDEFAULT means a 640×480 client area plus the frame.
    if (width == CW_USEDEFAULT) width = 640 + l + r;
    if (height == CW_USEDEFAULT) height = 480 + t + b;
    // The given size includes the frame, while SDL takes the client size, so the frame is taken
    // off: a captioned 646×505 gives 640×480, never less than 1×1.
    const int clientW = std::max(1, width - l - r);
    const int clientH = std::max(1, height - t - b);
    const int left = x == CW_USEDEFAULT ? static_cast<int>(SDL_WINDOWPOS_UNDEFINED) : x + l;
    const int top = x == CW_USEDEFAULT ? static_cast<int>(SDL_WINDOWPOS_UNDEFINED) : y + t;
    // Created hidden so that ShowWindow decides when it appears and whether it is activated.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    // A popup without caption that is not a child fills the desktop, and the given position is
    // ignored.
    const bool fullScreen = (style & WS_POPUP) && !(style & WS_CAPTION) && !(style & WS_CHILD);
    if (fullScreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    const char* title = windowName ? windowName : "";
    SDL_Window* sdl = SDL_CreateWindow(title, fullScreen ? SDL_WINDOWPOS_CENTERED : left,
                                       fullScreen ? SDL_WINDOWPOS_CENTERED : top, clientW, clientH, flags);
    if (!sdl) {
      std::fprintf(stderr, "CreateWindowExA: %s\n", SDL_GetError());
      return nullptr;
    }
    if (it->second.icon || it->second.smallIcon) compat::SetWindowIcons(sdl, it->second.icon, it->second.smallIcon);
    w.hwnd = compat::WrapSdlWindow(sdl);
    w.sdl = sdl;
    w.proc = it->second.proc;
    w.className = it->second.name;
    w.title = title;
    w.style = style;
    w.owner = parent == compat::kDesktopWindow ? nullptr : parent;
    w.id = s.nextId++;
    s.windows.push_back(w);
    if (!w.owner) {
      // The static initializer runs once, so the exit handler is registered only with the first
      // top-level window.
      static const bool registered = (std::atexit(compat::RemovePublishedAtExit), true);
      (void)registered;
      compat::Publish(w);
    }
  }
  // Returning -1 from WM_CREATE destroys the window and makes creation fail.
  if (compat::Call(w.hwnd, WM_CREATE, 0, 0) == -1) {
    DestroyWindow(w.hwnd);
    return nullptr;
  }
  if (style & WS_VISIBLE) ShowWindow(w.hwnd, SW_SHOWNORMAL);
  return w.hwnd;
}

BOOL DestroyWindow(HWND hwnd) {
  auto& s = Sys();
  {
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    if (!compat::Find(hwnd)) return FALSE;
  }
  // Sent while the window is still listed, so its procedure can still use it; the lock is not held
  // during the call.
  compat::Call(hwnd, WM_DESTROY, 0, 0);
  std::lock_guard<std::recursive_mutex> guard(s.lock);
  auto it = std::find_if(s.windows.begin(), s.windows.end(), [&](const compat::Window& w) { return w.hwnd == hwnd; });
  if (it == s.windows.end()) return TRUE;  // destroyed again from its own WM_DESTROY
  compat::Window w = *it;
  s.windows.erase(it);
  compat::Unpublish(w);
  compat::ForgetSdlWindow(hwnd);
  if (w.sdl) SDL_DestroyWindow(w.sdl);
  // Messages still queued for the window are dropped, so none are dispatched to a dead handle.
  s.queue.erase(std::remove_if(s.queue.begin(), s.queue.end(), [&](const MSG& m) { return m.hwnd == hwnd; }),
                s.queue.end());
  return TRUE;
}

// Returns whether the window was visible before. For another instance's window only a request to
// raise is sent, never for hide or minimize commands, and its last published visibility is
// returned.
BOOL ShowWindow(HWND hwnd, int command) {
  auto& s = Sys();
  bool activate = false;
  bool wasVisible = false;
  {
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    compat::Window* w = compat::Find(hwnd);
    if (!w) {
      compat::ScanForeignWindows();
      if (compat::ForeignWindow* f = compat::FindForeign(hwnd)) {
        if (command != SW_HIDE && command != SW_MINIMIZE && command != SW_SHOWMINIMIZED) compat::RequestRaise(*f);
        return f->visible ? TRUE : FALSE;
      }
      return FALSE;
    }
    wasVisible = w->visible;
    switch (command) {
      case SW_HIDE:
        SDL_HideWindow(w->sdl);
        w->visible = false;
        if (w->active) compat::SetActive(*w, false);
        break;
      case SW_MINIMIZE:
      case SW_SHOWMINIMIZED:
        SDL_ShowWindow(w->sdl);
        SDL_MinimizeWindow(w->sdl);
        w->visible = true;
        break;
      case SW_MAXIMIZE:
        SDL_ShowWindow(w->sdl);
        SDL_MaximizeWindow(w->sdl);
        w->visible = true;
        activate = true;
        break;
      default:
        if (SDL_GetWindowFlags(w->sdl) & SDL_WINDOW_MINIMIZED) SDL_RestoreWindow(w->sdl);
        SDL_ShowWindow(w->sdl);
        w->visible = true;
        // SW_SHOWNOACTIVATE shows without activating; every other command here activates.
        activate = command != SW_SHOWNOACTIVATE;
        break;
    }
    // Only a change of visibility republishes, and only for top-level windows.
    if (w->visible != wasVisible && !w->owner) compat::Publish(*w);
    if (activate && !w->active) {
      // Showing activates the window at once (sent, not queued), so its first frame can run
      // before the message loop starts.
      w->active = true;
      SDL_RaiseWindow(w->sdl);
    } else {
      activate = false;
    }
    // Without activation no paint is queued and no message is sent.
    if (!activate) return wasVisible ? TRUE : FALSE;
    compat::Post(hwnd, WM_PAINT, 0, 0);
  }
  compat::Call(hwnd, WM_ACTIVATE, WA_ACTIVE, 0);
  return wasVisible ? TRUE : FALSE;
}

BOOL UpdateWindow(HWND hwnd) {
  {
    std::lock_guard<std::recursive_mutex> guard(Sys().lock);
    compat::Window* w = compat::Find(hwnd);
    if (!w) return FALSE;
    // A hidden window counts as updated without painting.
    if (!w->visible) return TRUE;
    auto& q = Sys().queue;
    q.erase(std::remove_if(q.begin(), q.end(), [&](const MSG& m) { return m.hwnd == hwnd && m.message == WM_PAINT; }),
            q.end());
  }
  // Any queued WM_PAINT is removed first, so the paint done here is not repeated by the message
  // loop.
  compat::Call(hwnd, WM_PAINT, 0, 0);
  return TRUE;
}

BOOL SetForegroundWindow(HWND hwnd) {
  std::lock_guard<std::recursive_mutex> guard(Sys().lock);
  if (compat::Window* w = compat::Find(hwnd)) {
    compat::RaiseOwn(*w);
    return TRUE;
  }
  compat::ScanForeignWindows();
  if (compat::ForeignWindow* f = compat::FindForeign(hwnd)) {
    // TRUE means only that the request was written; the other instance raises its window on its
    // next poll.
    compat::RequestRaise(*f);
    return TRUE;
  }
  return FALSE;
}

BOOL IsWindow(HWND hwnd) {
  std::lock_guard<std::recursive_mutex> guard(Sys().lock);
  return compat::Find(hwnd) || compat::FindForeign(hwnd) ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND hwnd) {
  std::lock_guard<std::recursive_mutex> guard(Sys().lock);
  if (compat::Window* w = compat::Find(hwnd)) return w->visible ? TRUE : FALSE;
  if (compat::ForeignWindow* f = compat::FindForeign(hwnd)) return f->visible ? TRUE : FALSE;
  return FALSE;
}

HWND GetWindow(HWND hwnd, UINT command) {
  std::lock_guard<std::recursive_mutex> guard(Sys().lock);
  // Only GW_OWNER is answered; every other command gives null.
  if (command != GW_OWNER) return nullptr;
  if (compat::Window* w = compat::Find(hwnd)) return w->owner;
  return nullptr;
}

// With a usable buffer the text is cut to maxCount - 1 characters and terminated; "Hello" with
// maxCount 4 writes "Hel" and returns 3.
static int CopyText(const std::string& text, LPSTR out, int maxCount) {
  if (!out || maxCount <= 0) return 0;
  const int n = std::min(static_cast<int>(text.size()), maxCount - 1);
  std::memcpy(out, text.data(), static_cast<std::size_t>(n));
  out[n] = '\0';
  return n;
}

int GetWindowTextA(HWND hwnd, LPSTR text, int maxCount) {
  std::lock_guard<std::recursive_mutex> guard(Sys().lock);
  if (compat::Window* w = compat::Find(hwnd)) return CopyText(w->title, text, maxCount);
  if (compat::ForeignWindow* f = compat::FindForeign(hwnd)) return CopyText(f->title, text, maxCount);
  // An unknown handle writes an empty string and returns 0.
  return CopyText("", text, maxCount);
}

int GetClassNameA(HWND hwnd, LPSTR className, int maxCount) {
  std::lock_guard<std::recursive_mutex> guard(Sys().lock);
  if (compat::Window* w = compat::Find(hwnd)) return CopyText(w->className, className, maxCount);
  if (compat::ForeignWindow* f = compat::FindForeign(hwnd)) return CopyText(f->className, className, maxCount);
  return CopyText("", className, maxCount);
}

BOOL SetWindowTextA(HWND hwnd, LPCSTR text) {
  std::lock_guard<std::recursive_mutex> guard(Sys().lock);
  compat::Window* w = compat::Find(hwnd);
  if (!w) return FALSE;
  w->title = text ? text : "";
  SDL_SetWindowTitle(w->sdl, w->title.c_str());
  if (!w->owner) compat::Publish(*w);
  return TRUE;
}

BOOL GetClientRect(HWND hwnd, LPRECT rect) {
  std::lock_guard<std::recursive_mutex> guard(Sys().lock);
  compat::Window* w = compat::Find(hwnd);
  if (!w || !rect) return FALSE;
  int width = 0, height = 0;
  SDL_GetWindowSize(w->sdl, &width, &height);
  *rect = RECT{0, 0, width, height};
  return TRUE;
}

BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
  std::lock_guard<std::recursive_mutex> guard(Sys().lock);
  compat::Window* w = compat::Find(hwnd);
  if (!w || !rect) return FALSE;
  int x = 0, y = 0, width = 0, height = 0;
  SDL_GetWindowPosition(w->sdl, &x, &y);
  SDL_GetWindowSize(w->sdl, &width, &height);
  *rect = RECT{x, y, x + width, y + height};
  // The SDL rectangle is grown by the style's frame, the inverse of what CreateWindowExA took off.
  return AdjustWindowRect(rect, w->style, FALSE);
}

BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement) {
  if (!placement) return FALSE;
  std::lock_guard<std::recursive_mutex> guard(Sys().lock);
  compat::Window* w = compat::Find(hwnd);
  if (!w) return FALSE;
  RECT rect;
  // Takes the recursive lock again while this call holds it.
  GetWindowRect(hwnd, &rect);
  const Uint32 flags = SDL_GetWindowFlags(w->sdl);
  placement->flags = 0;
  placement->showCmd = !w->visible                          ? SW_HIDE
                       : (flags & SDL_WINDOW_MINIMIZED)     ? SW_SHOWMINIMIZED
                       : (flags & SDL_WINDOW_MAXIMIZED)     ? SW_SHOWMAXIMIZED
                                                            : SW_SHOWNORMAL;
  // Minimized and maximized positions are not tracked, so both are reported as -1, -1.
  placement->ptMinPosition = POINT{-1, -1};
  placement->ptMaxPosition = POINT{-1, -1};
  // The current outer rectangle is reported as the normal one, even while maximized or minimized.
  placement->rcNormalPosition = rect;
  return TRUE;
}

BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* placement) {
  if (!placement) return FALSE;
  std::lock_guard<std::recursive_mutex> guard(Sys().lock);
  compat::Window* w = compat::Find(hwnd);
  if (!w) return FALSE;
  // A full-screen window keeps the whole display; only framed windows move.
  if (!(SDL_GetWindowFlags(w->sdl) & SDL_WINDOW_FULLSCREEN)) {
    int l, t, r, b;
    compat::FrameOf(w->style, &l, &t, &r, &b);
    const RECT& rc = placement->rcNormalPosition;
    // The outer rectangle is turned into client position and size as in CreateWindowExA.
    SDL_SetWindowPosition(w->sdl, rc.left + l, rc.top + t);
    SDL_SetWindowSize(w->sdl, std::max(1, static_cast<int>(rc.right - rc.left) - l - r),
                      std::max(1, static_cast<int>(rc.bottom - rc.top) - t - b));
  }
  // Only minimize and maximize are acted on; other show commands neither restore nor hide.
  if (placement->showCmd == SW_SHOWMINIMIZED) SDL_MinimizeWindow(w->sdl);
  else if (placement->showCmd == SW_SHOWMAXIMIZED) SDL_MaximizeWindow(w->sdl);
  return TRUE;
}

DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD processId) {
  std::lock_guard<std::recursive_mutex> guard(Sys().lock);
  DWORD pid = 0;
  if (compat::Find(hwnd)) pid = static_cast<DWORD>(::getpid());
  else if (compat::ForeignWindow* f = compat::FindForeign(hwnd)) pid = f->pid;
  if (processId) *processId = pid;
  return pid;  // the process's main thread has the process's id
}

BOOL EnumWindows(WNDENUMPROC callback, LPARAM param) {
  if (!callback) return FALSE;
  // Handles are gathered under the lock and the callback runs without it, so the callback may call
  // back in or destroy windows; owned windows are left out and foreign ones come after this
  // process's.
  std::vector<HWND> handles;
  {
    auto& s = Sys();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    for (const compat::Window& w : s.windows)
      if (!w.owner) handles.push_back(w.hwnd);
    compat::ScanForeignWindows();
    for (const auto& [entry, f] : s.foreign) handles.push_back(f.hwnd);
  }
  for (HWND hwnd : handles)
    if (!callback(hwnd, param)) return FALSE;
  return TRUE;
}

// The filter arguments are ignored. Events are pumped, raise requests served, then the oldest
// queued message returned; WM_QUIT comes only when the queue is empty, and without PM_REMOVE it
// stays pending.
BOOL PeekMessageA(LPMSG msg, HWND, UINT, UINT, UINT removeMessage) {
  if (!msg) return FALSE;
  auto& s = Sys();
  compat::PumpEvents();
  std::lock_guard<std::recursive_mutex> guard(s.lock);
  if (s.videoReady) compat::PollRaiseRequests();
  if (!s.queue.empty()) {
    *msg = s.queue.front();
    if (removeMessage & PM_REMOVE) s.queue.pop_front();
    return TRUE;
  }
  if (s.quitPending) {
    *msg = MSG{};
    msg->message = WM_QUIT;
    msg->wParam = static_cast<WPARAM>(s.quitCode);
    msg->time = timeGetTime();
    if (removeMessage & PM_REMOVE) s.quitPending = false;
    return TRUE;
  }
  return FALSE;
}

BOOL GetMessageA(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax) {
  while (!PeekMessageA(msg, hwnd, filterMin, filterMax, PM_REMOVE)) {
    // Waits up to 10 ms between polls instead of spinning.
    if (Sys().videoReady) SDL_WaitEventTimeout(nullptr, 10);
    else Sleep(10);
  }
  return msg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL TranslateMessage(const MSG*) { return FALSE; }

LRESULT DispatchMessageA(const MSG* msg) {
  // Messages with a null handle are not delivered to any procedure.
  if (!msg || !msg->hwnd) return 0;
  return compat::Call(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

LRESULT SendMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return compat::Call(hwnd, message, wParam, lParam);
}

BOOL PostMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  {
    std::lock_guard<std::recursive_mutex> guard(Sys().lock);
    // A null handle is allowed and queued; an unknown window is refused.
    if (hwnd && !compat::Find(hwnd)) return FALSE;
  }
  compat::Post(hwnd, message, wParam, lParam);
  return TRUE;
}

void PostQuitMessage(int exitCode) {
  auto& s = Sys();
  std::lock_guard<std::recursive_mutex> guard(s.lock);
  // Only a flag is set; a second call before the quit is read replaces the exit code.
  s.quitPending = true;
  s.quitCode = exitCode;
}

LRESULT DefWindowProcA(HWND hwnd, UINT message, WPARAM, LPARAM) {
  // WM_CLOSE destroys the window; every other message answers 0 with no effect.
  if (message == WM_CLOSE) DestroyWindow(hwnd);
  return 0;
}

HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT paint) {
  if (!paint) return nullptr;
  std::memset(paint, 0, sizeof *paint);
  RECT client{};
  GetClientRect(hwnd, &client);
  paint->rcPaint = client;
  // The same token for every window; BeginPaint sets up no drawing context and fills only the
  // client rectangle.
  paint->hdc = reinterpret_cast<HDC>(static_cast<std::uintptr_t>(0x4DC));
  return paint->hdc;
}

BOOL EndPaint(HWND, const PAINTSTRUCT*) { return TRUE; }

int ShowCursor(BOOL show) {
  auto& s = Sys();
  std::lock_guard<std::recursive_mutex> guard(s.lock);
  // As on the platform, the cursor hides when the count drops below zero; starting from 0,
  // ShowCursor(FALSE) returns -1 and hides it. Before video is up only the count changes, and
  // EnsureVideo applies it later.
  s.cursorCount += show ? 1 : -1;
  if (s.videoReady) SDL_ShowCursor(s.cursorCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
  return s.cursorCount;
}
