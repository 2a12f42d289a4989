// A device light that takes the lowest free light index when created, gives it back when
// switched off, and is sent again after a device reset.
#pragma once

#include <vector>

#include <d3d9.h>

class CD3DLight {
 public:
  static constexpr int kNoIndex = 0x7FFFFFFF;

  CD3DLight();
  ~CD3DLight();
  CD3DLight(const CD3DLight&) = delete;
  CD3DLight& operator=(const CD3DLight&) = delete;

  // Takes the lowest index no light holds, sets and enables the light. Throws when the light
  // already holds an index or a device call fails.
  void Create(D3DLIGHT9 light);
  // Disables the light (when it holds an index) and frees its index.
  void Off();
  // Sends every light that holds an index again, with its enabled flag.
  static void RestoreAll();

  int GetIndex() const { return m_Index; }
  bool IsEnabled() const { return m_Enabled; }

 private:
  int m_Index = kNoIndex;
  D3DLIGHT9 m_Light = {};
  bool m_Enabled = false;
};

// Every constructed light, with or without an index.
extern std::vector<CD3DLight*>& g_LightList;
