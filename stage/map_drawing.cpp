// The map drawing and the translucent parts.
#include "stage/map_drawing.h"

#include "framework/graphics/mesh/d3dx_object.h"
#include "stage/stage_base.h"

float PartFadeAlpha(float, float, float, float) { return 1.0f; }

CAlphaMesh::CAlphaMesh() {}
CAlphaMesh::~CAlphaMesh() = default;
int CAlphaMesh::Draw() { return 0; }
void CAlphaMesh::Set(const std::shared_ptr<CD3DXObject>&) {}
void CAlphaMesh::SetWithColor(const std::shared_ptr<CD3DXObject>&, float, bool) {}

int CStageBase::Draw() { return 1; }
void CStageBase::DrawMap(float, float) {}
