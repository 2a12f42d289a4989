// Message boxes through SDL, or on standard error when headless (see message_box.h).
#include "compat/win32/message_box.h"

#include <SDL.h>

#include <atomic>
#include <cstdio>
#include <mutex>

#include "compat/win32/sdl_bridge.h"
#include "compat/win32/test_env.h"

namespace compat {
namespace {

// Atomic so MessageBoxA on any thread can read it without taking the dialog mutex. A nullptr value
// means boxes go to SDL or standard error.
std::atomic<MessageBoxHook> g_hook{nullptr};

// The answer used when no box can be shown, either headless or after SDL fails. MB_YESNO and
// MB_YESNOCANCEL give IDNO; MB_OK and MB_OKCANCEL give IDOK.
int DefaultAnswer(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_YESNO:
    case MB_YESNOCANCEL:
      return IDNO;
    default:
      return IDOK;
  }
}

// Only error and warning icons are mapped. A question icon or no icon shows as information.
Uint32 IconFlags(UINT type) {
  switch (type & MB_ICONMASK) {
    case MB_ICONERROR:
      return SDL_MESSAGEBOX_ERROR;
    case MB_ICONWARNING:
      return SDL_MESSAGEBOX_WARNING;
    default:
      return SDL_MESSAGEBOX_INFORMATION;
  }
}

int ShowWithSdl(HWND owner, const char* text, const char* caption, UINT type) {
  SDL_MessageBoxButtonData buttons[3];
  int count = 0;
  switch (type & MB_TYPEMASK) {
    case MB_YESNO:
      // Each button's id is the IDxx value itself, so the id SDL reports can be returned
      // unchanged.
      buttons[count++] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDYES, "Yes"};
      buttons[count++] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDNO, "No"};
      break;
    case MB_YESNOCANCEL:
      buttons[count++] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDYES, "Yes"};
      buttons[count++] = {0, IDNO, "No"};
      buttons[count++] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDCANCEL, "Cancel"};
      break;
    case MB_OKCANCEL:
      buttons[count++] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDOK, "OK"};
      buttons[count++] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDCANCEL, "Cancel"};
      break;
    default:
      // A lone OK button answers both Return and Escape.
      buttons[count++] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDOK,
                          "OK"};
      break;
  }
  // The owner's window, when it is one of ours, keeps the box above it (also in full screen).
  SDL_Window* parent = SdlWindowOf(owner);
  const SDL_MessageBoxData data = {IconFlags(type), parent, caption, text, count, buttons, nullptr};
  int pressed = -1;
  // If SDL cannot show the box, the text still reaches standard error and the caller gets the
  // default answer.
  if (SDL_ShowMessageBox(&data, &pressed) != 0) {
    std::fprintf(stderr, "%s: %s\n", caption, text);
    return DefaultAnswer(type);
  }
  // A negative id means the box was closed without a button. MB_OK then gives IDOK and every other
  // type gives IDCANCEL, so a closed MB_YESNO gives IDCANCEL.
  return pressed < 0 ? ((type & MB_TYPEMASK) == MB_OK ? IDOK : IDCANCEL) : pressed;
}

}  // namespace

MessageBoxHook SetMessageBoxHookForTesting(MessageBoxHook hook) { return g_hook.exchange(hook); }

}  // namespace compat

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  const char* shownText = text ? text : "";
  const char* shownCaption = caption ? caption : "Error";
  // The hook runs before the headless check and receives the texts after null replacement.
  if (compat::MessageBoxHook hook = compat::g_hook.load()) return hook(owner, shownText, shownCaption, type);
  if (compat::GetTestEnvironment().headless) {
    std::fprintf(stderr, "%s: %s\n", shownCaption, shownText);
    std::fflush(stderr);
    return compat::DefaultAnswer(type);
  }
  // One box at a time: the loader thread and the main thread may both report.
  static std::mutex showing;
  // Serialises boxes so two threads never have dialogs open at once.
  std::lock_guard<std::mutex> guard(showing);
  return compat::ShowWithSdl(owner, shownText, shownCaption, type);
}

BOOL MessageBeep(UINT) { return TRUE; }
