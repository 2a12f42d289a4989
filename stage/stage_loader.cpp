// The stage loader thread.
#include "stage/stage_loader.h"

char g_StageMusicPath[256] = "";
bool g_SuppressThreadErrors = false;

const char* StageMusicFile(int) { return ""; }

CStageLoadThread::CStageLoadThread(int stage) : m_Stage(stage) {}
CStageLoadThread::~CStageLoadThread() = default;
void CStageLoadThread::Run() {}
