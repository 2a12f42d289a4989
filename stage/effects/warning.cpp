// The warning banner.
#include "stage/effects/warning.h"

CWarning::CWarning(CD3DSafeTexture* texture) : m_Texture(texture) {}
int CWarning::Update() { return 1; }
int CWarning::Draw() { return 1; }
CWarningSprite::CWarningSprite(CD3DSafeTexture* texture) : m_Texture(texture) {}
int CWarningSprite::Draw() { return 1; }
