// Camera shakes.
#include "stage/effects/camera_shake.h"

float g_ShakeOffset[3] = {0.0f, 0.0f, 0.0f};

CCameraShake::CCameraShake(float amplitude, int frames) : m_Amplitude(amplitude), m_Frames(frames) {}
CCameraShake::~CCameraShake() = default;
int CCameraShake::Update() { return 1; }
