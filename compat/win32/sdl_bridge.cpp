// The table of window handles and their SDL windows.
#include "compat/win32/sdl_bridge.h"

#include <mutex>
#include <unordered_map>

namespace compat {
namespace {

// Two maps are kept in step under one mutex, so a lookup in either direction is a single find.
// Handles start at 0x10000 and advance by 0x10, and a forgotten handle is never given out again.
struct Table {
  std::mutex lock;
  std::unordered_map<SDL_Window*, HWND> handles;
  std::unordered_map<HWND, SDL_Window*> windows;
  std::uintptr_t next = 0x10000;
};

Table& TheTable() {
  static Table table;
  return table;
}

}  // namespace

SDL_Window* SdlWindowOf(HWND hwnd) {
  Table& t = TheTable();
  std::lock_guard<std::mutex> guard(t.lock);
  auto it = t.windows.find(hwnd);
  return it == t.windows.end() ? nullptr : it->second;
}

HWND WrapSdlWindow(SDL_Window* window) {
  if (!window) return nullptr;
  Table& t = TheTable();
  std::lock_guard<std::mutex> guard(t.lock);
  auto it = t.handles.find(window);
  if (it != t.handles.end()) return it->second;
  HWND hwnd = reinterpret_cast<HWND>(t.next);
  t.next += 0x10;
  t.handles[window] = hwnd;
  t.windows[hwnd] = window;
  return hwnd;
}

void ForgetSdlWindow(HWND hwnd) {
  Table& t = TheTable();
  std::lock_guard<std::mutex> guard(t.lock);
  auto it = t.windows.find(hwnd);
  if (it == t.windows.end()) return;
  // Removes both directions together so the maps stay in step. An unknown handle returns early
  // above, so forgetting twice does nothing.
  t.handles.erase(it->second);
  t.windows.erase(it);
}

}  // namespace compat
