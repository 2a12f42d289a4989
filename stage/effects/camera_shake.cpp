// Camera shakes.
#include "stage/effects/camera_shake.h"

#include <cstdlib>

float g_ShakeOffset[3] = {0.0f, 0.0f, 0.0f};

CCameraShake::CCameraShake(float amplitude, int frames) : m_Amplitude(amplitude), m_Frames(frames) {
  SetLife(frames);
}

CCameraShake::~CCameraShake() {
  for (float& offset : g_ShakeOffset) offset = 0.0f;
}

int CCameraShake::Update() {
  // Each shake writes the whole offset; with several at once the last one updated wins.
  for (float& offset : g_ShakeOffset) {
    offset = static_cast<float>(std::rand()) * static_cast<float>(m_Frames - m_Age) * m_Amplitude * 3.051851e-5f /
             static_cast<float>(m_Frames);
  }
  return 1;
}
