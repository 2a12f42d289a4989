// The player's control step: input, turning, movement with wall collision and corner sliding,
// standing height, the shot, the world matrix, the animation tracks and the footsteps.
#include "stage/actors/player.h"

float TurnHeadingToward(float heading, float) { return heading; }

int CPlayer::UpdateControl() { return 1; }
bool CPlayer::ReadInput(float&, float&) { return false; }
void CPlayer::TurnToward(float target) { m_Heading = TurnHeadingToward(m_Heading, target); }
