// The stage loader: a worker thread that reads a stage's map, part meshes and enemy list and
// chooses its music while the stage-title screen plays on the main thread. The frame driver
// starts it, polls its state once a frame and builds the stage only once it reads finished; a
// failed load is shown from this thread and still ends finished.
#pragma once

#include "framework/thread/thread.h"

// The music file of the stage being played; written only by the loader.
extern char g_StageMusicPath[256];
// Set when the player silenced the loader's error boxes.
extern bool g_SuppressThreadErrors;

// The music of stage 0..13 (entry 0 is never used).
const char* StageMusicFile(int stage);

class CStageLoadThread : public CThread {
 public:
  explicit CStageLoadThread(int stage);  // stage 1..13
  ~CStageLoadThread() override;

  // Reads ".\data\stage\stage%02d.dat" (after "partsstatus.dat") and ".\data\stage\stage%02dEnemy.dat",
  // then copies the stage's music file into g_StageMusicPath. A thrown message, and the message
  // that names an enemy of no known kind (whose stage is still played), is shown in an "Error"
  // box owned by the main window, followed by the "(スレッド)" question, unless silenced.
  void Run() override;

  int GetStage() const { return m_Stage; }

 private:
  int m_Stage;
};
