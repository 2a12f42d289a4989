// The player: states, damage, power-up timers, drawing, barrier and shadow.
#include "stage/actors/player.h"

int g_PlayerStepCounter = 0;
int g_PlayerLastStepFrame = 0;

CPlayer::CPlayer(CStageBase* stage, bool) : m_Stage(stage) {}
CPlayer::~CPlayer() = default;
int CPlayer::Update() { return 1; }
int CPlayer::Draw() { return 1; }
void CPlayer::Damage() {}
void CPlayer::DrawBarrier() {}

CPlayerShadow::CPlayerShadow(CPlayer* owner) : m_Owner(owner) {}
int CPlayerShadow::Draw() { return 1; }
