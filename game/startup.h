// Bringing the framework up in the first frame and down again when the window is destroyed.
#pragma once

#include <windows.h>

// Seeds the random numbers, saves the desktop's window placements, starts the frame timer and
// sound, requires DirectX 9.0 or later, creates the device and the font and the character
// system, in this order. A failure is shown in an "Error" box owned by `window` and makes it
// return false; what was set up before it stays for EndGame to release.
bool InitGame(HWND window);

// Deletes the stage loader (once its thread has finished) and every character, releases sound,
// font and device, stops the timer and puts the desktop's windows back. Accepts whatever a
// failed InitGame left. False when the timer or the placements reported a failure.
bool EndGame();
