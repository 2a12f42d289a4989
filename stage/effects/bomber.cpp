// The air raid.
#include "stage/effects/bomber.h"

CBomber::CBomber() {}
CBomber::~CBomber() = default;
int CBomber::Update() { return 1; }
int CBomber::Draw() { return 1; }
CBomberExhaust::CBomberExhaust(float, float, float) : m_Motion{} {}
int CBomberExhaust::Update() { return 1; }
int CBomberExhaust::Draw() { return 1; }
