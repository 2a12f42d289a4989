// Message boxes through SDL (texts are UTF-8), modal on the calling thread, callable before any
// window exists and from any thread. Under BRISVANE_HEADLESS the box is written to standard
// error as "caption: text" and answered with its default: IDOK, or IDNO for a Yes/No question.
#pragma once

#include "compat/win32/win_types.h"

constexpr UINT MB_OK = 0x00000000u;
constexpr UINT MB_OKCANCEL = 0x00000001u;
constexpr UINT MB_YESNOCANCEL = 0x00000003u;
constexpr UINT MB_YESNO = 0x00000004u;
constexpr UINT MB_ICONHAND = 0x00000010u;
constexpr UINT MB_ICONERROR = 0x00000010u;
constexpr UINT MB_ICONSTOP = 0x00000010u;
constexpr UINT MB_ICONQUESTION = 0x00000020u;
constexpr UINT MB_ICONEXCLAMATION = 0x00000030u;
constexpr UINT MB_ICONWARNING = 0x00000030u;
constexpr UINT MB_ICONASTERISK = 0x00000040u;
constexpr UINT MB_ICONINFORMATION = 0x00000040u;
constexpr UINT MB_TYPEMASK = 0x0000000Fu;
constexpr UINT MB_ICONMASK = 0x000000F0u;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
// Accepted and silent: the game's own sound owns the audio device.
BOOL MessageBeep(UINT type);

namespace compat {

// What a box would show, for tests: set a hook to see boxes (and answer them) instead of SDL.
using MessageBoxHook = int (*)(HWND owner, const char* text, const char* caption, UINT type);
// Installs the hook (nullptr removes it); returns the previous one.
MessageBoxHook SetMessageBoxHookForTesting(MessageBoxHook hook);

}  // namespace compat
