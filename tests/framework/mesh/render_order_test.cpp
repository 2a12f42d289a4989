// What stage play relies on in mesh drawing: the view test's vertical margin, the blend pair of
// skinned containers, and the order in which a hierarchy's containers are drawn.
#include <string>
#include <vector>

#include "framework/mesh/mesh_fixture.h"

namespace {

const char* kTriangle = "3; 0;0;0;, 0;1;0;, 1;0;0;; 1; 3;0,1,2;;";

// A triangle mesh whose one material's diffuse red tells the draws apart.
std::string Marked(float red) {
  return std::string("Mesh { ") + kTriangle + " MeshMaterialList { 1; 1; 0;; Material { " + std::to_string(red) +
         ";0;0;1;; 0; 0;0;0;; 0;0;0;; } } }";
}

TEST_F(MeshFixture, ViewTestWidensTheVerticalPlanesOnly) {
  // Camera at the origin looking along +z; tan(π/8) = 0.414, so the vertical planes lean at
  // 0.514 with the margin and the side planes at 0.552 without one. The triangle's sphere has
  // radius 0.745.
  const D3DPRESENT_PARAMETERS savedParams = g_PresentParams;
  g_PresentParams.BackBufferWidth = 640;
  g_PresentParams.BackBufferHeight = 480;
  g_DirectX9.SetCamera(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 0, 1), D3DXVECTOR3(0, 1, 0));
  g_DirectX9.SetPerspective(D3DX_PI / 4, 1.0f, 500.0f);
  CD3DXObject object;
  object.Load(Write("margin.x", std::string("xof 0303txt 0032\nFrame F { Mesh { ") + kTriangle + " } }").c_str());
  struct Case {
    float x, y;
    bool visible;
  } cases[] = {
      {0, 5.6f, true},    // outside tan(π/8) by more than the radius, inside with the margin
      {0, -5.6f, true},   // the same below
      {0, 6.6f, false},   // beyond the margin too
      {0, -6.6f, false},
      {5.0f, 0, true},    // inside the side planes
      {6.8f, 0, false},   // would pass with a margin on the side planes
      {-6.8f, 0, false},
  };
  for (const Case& c : cases) {
    D3DXMatrixTranslation(object.GetMatrix(), c.x, c.y, 10.0f);
    object.Update();
    EXPECT_EQ(object.IsVisible(), c.visible) << c.x << ", " << c.y;
  }
  g_PresentParams = savedParams;
}

TEST_F(MeshFixture, SkinnedContainersDrawWithTheirBlendPair) {
  std::string path = Write("skinned_blend.x", std::string("xof 0303txt 0032\nFrame Root { Frame Bone { }\n Mesh { ") +
                                                  kTriangle +
                                                  " MeshMaterialList { 1; 1; 0;; Material { 1;1;1;1;; 0; 0;0;0;; "
                                                  "0;0;0;; } }\n XSkinMeshHeader { 1; 1; 1; }\n SkinWeights { "
                                                  "\"Bone\"; 3; 0,1,2; 1,1,1; 1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;; } } }");
  CD3DXObject object;
  object.Load(path.c_str());
  ASSERT_NE(object.GetRoot()->pMeshContainer->pSkinInfo, nullptr);
  CDirectX9::SafeSetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  CDirectX9::SafeSetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  object.SetBlend(D3DBLEND_ONE, D3DBLEND_ONE);
  object.Update();
  device.draws.clear();
  object.Render();
  ASSERT_EQ(device.draws.size(), 1u);
  EXPECT_EQ(device.draws[0].renderStates[D3DRS_SRCBLEND], static_cast<DWORD>(D3DBLEND_ONE));
  EXPECT_EQ(device.draws[0].renderStates[D3DRS_DESTBLEND], static_cast<DWORD>(D3DBLEND_ONE));
}

TEST_F(MeshFixture, ContainersDrawFrameThenSiblingsThenChildren) {
  // R holds A with children C1 (C) and C2 (E); R's sibling S holds B with child D1 (D).
  std::string x = "xof 0303txt 0032\nFrame R { " + Marked(0.1f) + " Frame C1 { " + Marked(0.3f) + " } Frame C2 { " +
                  Marked(0.5f) + " } }\nFrame S { " + Marked(0.2f) + " Frame D1 { " + Marked(0.4f) + " } }";
  CD3DXObject object;
  object.Load(Write("order.x", x).c_str());
  object.Update();
  device.draws.clear();
  object.Render();
  const std::vector<float> expected = {0.1f, 0.2f, 0.4f, 0.3f, 0.5f};  // A, B, D, C, E
  ASSERT_EQ(device.draws.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_FLOAT_EQ(device.draws[i].material.Diffuse.r, expected[i]) << "draw " << i;
}

}  // namespace
