// The program's entry point, its window and the message loop.
#pragma once

#include <windows.h>

// The name of the single-instance guard; every copy of the game uses the same one.
extern const char* const kInstanceGuardName;

// Takes the single-instance guard, runs the configuration program and waits for it, reads the
// settings, opens the game window centred on the desktop and runs the message loop: pending
// messages first, then one frame while the window is active, else a 10 ms sleep. The framework
// comes up in the first frame; EndGame runs when the window is destroyed. Returns the quit
// message's code, or 0 when the game did not start (another copy runs, no window); 1, after an
// "Error" box, when the single-instance guard cannot be made at all.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand);

LRESULT CALLBACK WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
