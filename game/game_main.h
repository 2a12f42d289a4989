// One frame of the game: input, the step of the current game mode, the hot keys, update, drawing
// every first, second or fourth frame, the sweep and the wait for the rest of the 1/60 s.
#pragma once

#include <cstddef>

// Runs one frame. A message text thrown anywhere in it is shown (unless the player silenced
// them) and ends the frame's work there; Esc is still read, and the frame is still counted, its
// dead characters swept (unless paused) and its period waited out, so that a failure that
// repeats in every frame neither locks the player in, nor stops the frame skip, nor piles up the
// dead, nor spins. The quit mode and a failed start-up end the frame at once. Always true.
bool GameMain();

// The frame period in microseconds (60 frames per second).
constexpr int kFramePeriodUs = 16667;

// What a stage's result (1 cleared, 2 lost, 0 still running) does in its play mode: the loader
// goes, a cleared stage leads to the next stage's loading (stage 13 to the ending, after the
// clear record is written), a lost one to the continue screen, which will resume its loading
// mode; then the stage's render path is released.
void ApplyStageResult(int stage, int result);

// The render path that stage 1..13 draws with: set up in every frame of its play after its step
// (snow on 10 to 12 with a D24S8 depth buffer; red/cyan on 13, and on 1 to 9 when the game was
// cleared), and released once the stage has reported its result. A set-up that fails is shown
// once (as a frame error) and the stage is drawn on the plain path until the release.
void SetUpStageRenderPath(int stage);
void ReleaseStageRenderPath(int stage);
// Releases whichever path is up, as the game ends: the window may close in the middle of a stage,
// and the path's targets must not outlive the device.
void ReleaseAnyRenderPath();

// The rules of the hot keys and the FPS line, apart from the frame so they can be checked alone.
int NextDrawInterval(int interval);  // F1: 1 -> 2 -> 4 -> 1; another value stays
int NextViewMode(int viewMode);      // X: 0 -> 1 -> 2 -> 0; another value stays
int WrapStereoStep(int step);        // V: a step above 3 starts again at 1
bool IsDrawFrame(int frameCount, int drawInterval);
// "FPS: %d:%d CPU: %d": drawn frames per second, the nominal 60 / interval, the load in percent.
void FormatFpsLine(char* out, std::size_t size, float fpsAvg, float loadAvg, int drawInterval);
void FormatScreenshotName(char* out, std::size_t size, int number);  // "sc%06d.bmp"
// The first screenshot number from `from` on whose name nothing is there (no file, no link, no
// folder): a new run never takes the name of a picture that an earlier one saved.
int FreeScreenshotNumber(int from);

// Shows a message that ended a frame and asks whether to silence the next ones; does nothing once
// the player said yes.
void ReportGameError(const char* message);
