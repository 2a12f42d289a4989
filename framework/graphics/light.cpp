// Device lights with the lowest free index.
#include "framework/graphics/light.h"

#include <algorithm>

#include "framework/graphics/directx9.h"

// Every light registers at construction, so Create's search and RestoreAll see lights that hold no
// index yet.
CD3DLight::CD3DLight() { g_LightList.push_back(this); }

CD3DLight::~CD3DLight() {
  // Off may throw a text; catching it keeps the destructor from throwing, and the list entry is
  // removed either way.
  try {
    Off();
  } catch (const char*) {
    // A destructor cannot report; the index is free either way.
  }
  auto it = std::find(g_LightList.begin(), g_LightList.end(), this);
  if (it != g_LightList.end()) g_LightList.erase(it);
}

void CD3DLight::Create(D3DLIGHT9 light) {
  if (m_Index != kNoIndex) throw "Failed CD3DLight::Create CD3DLight must be Released!!";
  // kNoIndex is the largest int, so the sort puts the lights holding an index first, in order; the
  // scan stops at the first gap. Held indices 0, 1 and 3 give index 2.
  std::stable_sort(g_LightList.begin(), g_LightList.end(),
                   [](const CD3DLight* a, const CD3DLight* b) { return a->m_Index < b->m_Index; });
  int index = 0;
  while (index < static_cast<int>(g_LightList.size()) && g_LightList[index]->m_Index == index) ++index;
  m_Light = light;
  // The index is stored before the device calls, so a throw below leaves it held until Off.
  m_Index = index;
  if (FAILED(g_Device->SetLight(static_cast<DWORD>(m_Index), &m_Light))) throw "Failed CD3DLight::Create SetLight";
  m_Enabled = true;
  if (FAILED(g_Device->LightEnable(static_cast<DWORD>(m_Index), TRUE))) throw "Failed CD3DLight::On LightEnable";
}

void CD3DLight::Off() {
  if (m_Index != kNoIndex) {
    m_Enabled = false;
    int index = m_Index;
    // Cleared before the device call, so a failing LightEnable still leaves the index free.
    m_Index = kNoIndex;
    if (FAILED(g_Device->LightEnable(static_cast<DWORD>(index), FALSE))) throw "Failed CD3DLight::Off LightEnable";
  }
  m_Index = kNoIndex;
}

void CD3DLight::RestoreAll() {
  for (CD3DLight* light : g_LightList) {
    // Lights without an index are skipped; every holder is sent again with its light and enabled
    // flag.
    if (light->m_Index == kNoIndex) continue;
    if (FAILED(g_Device->SetLight(static_cast<DWORD>(light->m_Index), &light->m_Light)))
      throw "Failed CD3DLight::RestoreAll SetLight";
    if (FAILED(g_Device->LightEnable(static_cast<DWORD>(light->m_Index), light->m_Enabled ? TRUE : FALSE)))
      throw "Failed CD3DLight::RestoreAll LightEnable";
  }
}
