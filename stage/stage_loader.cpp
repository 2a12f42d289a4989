// The stage loader thread.
#include "stage/stage_loader.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "common/game_state.h"
#include "stage/stage_base.h"

char g_StageMusicPath[256] = "";
bool g_SuppressThreadErrors = false;

namespace {

// Shows a failed load from the loader thread and asks whether to show the next ones; the boxes
// hold the loader (its state stays running) until they are answered.
void ReportThreadError(const char* message) {
  if (g_SuppressThreadErrors) return;
  MessageBoxA(g_hWnd, message, "Error", MB_OK);
  if (MessageBoxA(g_hWnd, "今後エラーメッセージ(スレッド)の表示を抑制しますか？", "注意", MB_YESNO) == IDYES) {
    g_SuppressThreadErrors = true;
  }
}

}  // namespace

const char* StageMusicFile(int stage) {
  static const char* const kMusic[14] = {
      ".\\data\\sound\\stage_a.ogg", ".\\data\\sound\\stage_a.ogg", ".\\data\\sound\\stage_a.ogg",
      ".\\data\\sound\\stage_a.ogg", ".\\data\\sound\\stage_b.ogg", ".\\data\\sound\\stage_b.ogg",
      ".\\data\\sound\\stage_b.ogg", ".\\data\\sound\\stage_c.ogg", ".\\data\\sound\\stage_c.ogg",
      ".\\data\\sound\\stage_c.ogg", ".\\data\\sound\\stage_d.ogg", ".\\data\\sound\\stage_d.ogg",
      ".\\data\\sound\\stage_d.ogg", ".\\data\\sound\\stage_e.ogg",
  };
  return stage >= 0 && stage <= 13 ? kMusic[stage] : "";
}

CStageLoadThread::CStageLoadThread(int stage) : m_Stage(stage) {}

CStageLoadThread::~CStageLoadThread() = default;

// Whatever fails, Run returns normally, so the state always reaches finished and the stage is
// built on what the tables hold by then.
void CStageLoadThread::Run() {
  try {
    char path[64];
    std::snprintf(path, sizeof path, ".\\data\\stage\\stage%02d.dat", m_Stage);
    CStageBase::LoadMap(path);
    std::snprintf(path, sizeof path, ".\\data\\stage\\stage%02dEnemy.dat", m_Stage);
    // An enemy of no known kind is left out and named, and the stage goes on with the others.
    const std::string unknownEnemy = CStageBase::LoadEnemy(path);
    if (!unknownEnemy.empty()) ReportThreadError(unknownEnemy.c_str());
    std::snprintf(g_StageMusicPath, sizeof g_StageMusicPath, "%s", StageMusicFile(m_Stage));
  } catch (const char* message) {
    ReportThreadError(message);
  } catch (const std::exception& failure) {
    ReportThreadError(failure.what());
  }
}
