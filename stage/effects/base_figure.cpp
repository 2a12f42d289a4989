// The base figure.
#include "stage/effects/base_figure.h"

#include "framework/graphics/directx9.h"
#include "framework/graphics/mesh/d3dx_object.h"

CHiyoko::CHiyoko() {
  m_Mesh = new CD3DXObject();
  try {
    m_Mesh->Load(".\\data\\xfile\\hiyoko.x");
  } catch (...) {
    delete m_Mesh;
    m_Mesh = nullptr;
    m_Life = 0;  // leaves the list through the base destructor without the live-deletion report
    throw;
  }
  // The centre of the base cell (column 9, row 17).
  D3DXMatrixTranslation(m_Mesh->GetMatrix(), 0.0f, 0.7f, -16.0f);
}

CHiyoko::~CHiyoko() {
  if (m_Mesh == nullptr) return;
  m_Mesh->Release();
  delete m_Mesh;
}

int CHiyoko::Draw() {
  CDirectX9::SafeSetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  CDirectX9::SafeSetRenderState(D3DRS_ZWRITEENABLE, TRUE);
  m_Mesh->SetTime(m_Age * 0.5);
  m_Mesh->Update();
  m_Mesh->Render();
  return 1;
}
