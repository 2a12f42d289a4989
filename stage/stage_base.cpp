// The stage base: set-up and teardown.
#include "stage/stage_base.h"

#include "framework/graphics/mesh/d3dx_object.h"

CD3DSafeTexture g_CommonTexture;

CStageBase::CStageBase() {}
CStageBase::~CStageBase() {}

std::shared_ptr<CD3DXObject> CStageBase::GetMesh(int index) const { return m_ResidentMeshes[index]; }
