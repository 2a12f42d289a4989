// Loading X files into frame hierarchies, meshes, skin information and animation controllers,
// through an allocator that counts what it makes and frees.
#include "support/temp_path.h"
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>
#include <unistd.h>

#include "compat/d3dx9_mesh/fake_device.h"
#include "compat/d3dx9_mesh/plain_allocator.h"
#include "compat/d3dx9_mesh/small_stack.h"
#include "compat/d3dx9/mesh/x_file.h"

namespace {

struct Container : D3DXMESHCONTAINER {};

// Adds one to frames or containers on each create call and subtracts one on each destroy call. A
// count of zero at teardown means everything the loader made was also freed through this
// allocator.
class CountingAllocator : public PlainAllocator {
 public:
  int frames = 0, containers = 0;
  // Both this and throwContainerAt are compared with the zero-based number of the
  // CreateMeshContainer call; -1 never matches.
  int failContainerAt = -1;    // return E_OUTOFMEMORY on this call
  int throwContainerAt = -1;   // throw on this call
  // Counts every CreateMeshContainer call, including ones that fail or throw. It is never reset by
  // a load, so a test that loads twice must reset it itself.
  int calls = 0;
  // Filled only for calls that get past the fail and throw checks, one entry per mesh container
  // built.
  std::vector<std::vector<D3DXMATERIAL>> materials;  // as handed over, per call
  std::vector<std::vector<std::string>> textures;

  HRESULT CreateFrame(LPCSTR name, D3DXFRAME** out) override {
    ++frames;
    return PlainAllocator::CreateFrame(name, out);
  }
  HRESULT CreateMeshContainer(LPCSTR name, const D3DXMESHDATA* data, const D3DXMATERIAL* mats,
                              const D3DXEFFECTINSTANCE* effects, DWORD numMaterials, const DWORD* adjacency,
                              ID3DXSkinInfo* skin, D3DXMESHCONTAINER** out) override {
    *out = nullptr;
    int call = calls++;
    if (call == failContainerAt) return E_OUTOFMEMORY;
    // Throws a const char*, so the test can check that the loader lets a foreign exception through
    // and still frees what it had built.
    if (call == throwContainerAt) throw "texture missing";
    materials.emplace_back(mats, mats + numMaterials);
    textures.emplace_back();
    for (DWORD i = 0; i < numMaterials; ++i)
      textures.back().push_back(mats[i].pTextureFilename ? mats[i].pTextureFilename : "<none>");
    ++containers;
    return PlainAllocator::CreateMeshContainer(name, data, mats, effects, numMaterials, adjacency, skin, out);
  }
  HRESULT DestroyFrame(D3DXFRAME* f) override {
    --frames;
    return PlainAllocator::DestroyFrame(f);
  }
  HRESULT DestroyMeshContainer(D3DXMESHCONTAINER* c) override {
    --containers;
    return PlainAllocator::DestroyMeshContainer(c);
  }
};

// Writes in binary mode so the text reaches the file byte for byte. Every Load uses the same name,
// so each load overwrites the previous file.
std::string WriteTemp(const std::string& name, const std::string& text) {
  std::string path = TestTempPath(name);
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// Three frames, a skinned quad on Body with two materials, and three animation sets.
const char* kSkinned = R"(xof 0303txt 0032
AnimTicksPerSecond { 10; }
Frame Root {
 FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1;; }
 Frame Body {
  FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,1,0,1;; }
  Frame Arm { FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 1,0,0,1;; } }
  Mesh Skin {
   4; 0;0;0;, 1;0;0;, 1;1;0;, 0;1;0;;
   2; 3;0,1,2;, 3;0,2,3;;
   MeshNormals { 1; 0;0;-1;; 2; 3;0,0,0;, 3;0,0,0;; }
   MeshMaterialList { 2; 2; 1, 0;;
    Material { 1;0;0;1;; 10; 0.5;0.5;0.5;; 0.1;0.2;0.3;; TextureFilename { "data/xfile/texture/a.tga"; } }
    Material { 0;1;0;0.5;; 0; 0;0;0;; 0;0;0;; } }
   XSkinMeshHeader { 2; 2; 2; }
   SkinWeights { "Body"; 4; 0,1,2,3; 1,0.5,0.5,1; 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,-1,0,1;; }
   SkinWeights { "Arm"; 2; 1,2; 0.5,0.5; 1,0,0,0, 0,1,0,0, 0,0,1,0, -1,-1,0,1;; }
  }
 }
}
AnimationSet Shoot { Animation { { Arm } AnimationKey { 2; 2; 0;3;1,0,0;;, 10;3;1,2,0;;; } } }
AnimationSet Stand {
 Animation { { Arm } AnimationKey { 0; 2; 0;4;1,0,0,0;;, 20;4;0.70710678,0,0.70710678,0;;; } }
}
AnimationSet Walk { Animation { { Arm } AnimationKey { 2; 2; 0;3;0,0,0;;, 10;3;0,0,4;;; } } }
)";

// Loads into the root and controller members, so TearDown frees whatever a test leaves there. It
// frees the frames first, then releases the controller, then checks that every count is back to
// its start.
class HierarchyTest : public ::testing::Test {
 protected:
  FakeDevice device;
  CountingAllocator alloc;
  D3DXFRAME* root = nullptr;
  ID3DXAnimationController* controller = nullptr;

  HRESULT Load(const std::string& text) {
    std::string path = WriteTemp("hierarchy_test.x", text);
    // Passes D3DXMESH_MANAGED as the mesh options and no user-data loader. A test that loads twice
    // must first free or null the previous root, because this call overwrites it.
    return D3DXLoadMeshHierarchyFromXA(path.c_str(), D3DXMESH_MANAGED, &device, &alloc, nullptr, &root, &controller);
  }
  void TearDown() override {
    if (root) D3DXFrameDestroy(root, &alloc);
    if (controller) controller->Release();
    EXPECT_EQ(alloc.frames, 0);
    EXPECT_EQ(alloc.containers, 0);
    // The device count must be back at one, meaning every reference taken by a mesh or clone has
    // been returned.
    EXPECT_EQ(device.refs, 1u);  // every mesh released
  }
};

TEST_F(HierarchyTest, BuildsFramesMeshesMaterialsAndSkin) {
  ASSERT_EQ(Load(kSkinned), D3D_OK);
  ASSERT_STREQ(root->Name, "Root");
  D3DXFRAME* body = D3DXFrameFind(root, "Body");
  ASSERT_NE(body, nullptr);
  // Body's matrix row 0,1,0,1 is a translation of 1 along y, which lands in _42.
  EXPECT_FLOAT_EQ(body->TransformationMatrix._42, 1.0f);
  EXPECT_EQ(D3DXFrameFind(root, "body"), nullptr);  // names match exactly
  ASSERT_NE(D3DXFrameFind(root, "Arm"), nullptr);

  D3DXMESHCONTAINER* c = body->pMeshContainer;
  ASSERT_NE(c, nullptr);
  EXPECT_STREQ(c->Name, "Skin");
  ID3DXMesh* mesh = c->MeshData.pMesh;
  // The file has MeshNormals but no texture coordinates, so the vertex holds only a position and a
  // normal.
  EXPECT_EQ(mesh->GetFVF(), static_cast<DWORD>(D3DFVF_XYZ | D3DFVF_NORMAL));
  EXPECT_EQ(mesh->GetNumFaces(), 2u);
  EXPECT_EQ(mesh->GetOptions(), D3DXMESH_MANAGED);
  DWORD n = 0;
  mesh->GetAttributeTable(nullptr, &n);
  // Face 0 uses material 1 and face 1 uses material 0, following the list "2; 1, 0". That gives
  // two attribute ranges.
  ASSERT_EQ(n, 2u);
  D3DXATTRIBUTERANGE table[2];
  mesh->GetAttributeTable(table, &n);
  EXPECT_EQ(table[0].AttribId, 0u);  // the second face (material 0) sorts first
  EXPECT_EQ(table[1].AttribId, 1u);

  // Materials: diffuse from faceColor, ambient 0, texture name as stored.
  ASSERT_EQ(alloc.materials.size(), 1u);
  // The first Material reads faceColor (1,0,0,1), power 10, specular (0.5,0.5,0.5) and emissive
  // (0.1,0.2,0.3). Only ambient has no source in the file.
  const D3DMATERIAL9& m0 = alloc.materials[0][0].MatD3D;
  EXPECT_FLOAT_EQ(m0.Diffuse.r, 1.0f);
  EXPECT_FLOAT_EQ(m0.Ambient.r, 0.0f);
  EXPECT_FLOAT_EQ(m0.Power, 10.0f);
  EXPECT_FLOAT_EQ(m0.Specular.g, 0.5f);
  EXPECT_FLOAT_EQ(m0.Emissive.b, 0.3f);
  EXPECT_EQ(alloc.textures[0], (std::vector<std::string>{"data/xfile/texture/a.tga", "<none>"}));

  ID3DXSkinInfo* skin = c->pSkinInfo;
  ASSERT_NE(skin, nullptr);
  ASSERT_EQ(skin->GetNumBones(), 2u);
  EXPECT_STREQ(skin->GetBoneName(0), "Body");
  EXPECT_STREQ(skin->GetBoneName(1), "Arm");
  // Arm's offset matrix ends in the row -1,-1,0,1, so its x translation is -1.
  EXPECT_FLOAT_EQ(skin->GetBoneOffsetMatrix(1)->_41, -1.0f);
  // Every face corner uses normal 0, so no position is split and the counts stay at the file's 4
  // and 2.
  EXPECT_EQ(skin->GetNumBoneInfluences(0), 4u);
  EXPECT_EQ(skin->GetNumBoneInfluences(1), 2u);
}

TEST_F(HierarchyTest, SetsInFileOrderWithSetZeroOnTrackZero) {
  ASSERT_EQ(Load(kSkinned), D3D_OK);
  ASSERT_NE(controller, nullptr);
  // Set i is expected to be the i-th AnimationSet in the file.
  ASSERT_EQ(controller->GetNumAnimationSets(), 3u);
  const char* names[] = {"Shoot", "Stand", "Walk"};
  for (UINT i = 0; i < 3; ++i) {
    ID3DXAnimationSet* s = nullptr;
    ASSERT_EQ(controller->GetAnimationSet(i, &s), D3D_OK);
    EXPECT_STREQ(s->GetName(), names[i]);
    s->Release();
  }
  // Track 0 is expected to hold set 0 with default settings: enabled, weight 1, speed 1, position
  // 0, low priority.
  D3DXTRACK_DESC d{};
  controller->GetTrackDesc(0, &d);
  EXPECT_TRUE(d.Enable);
  EXPECT_FLOAT_EQ(d.Weight, 1.0f);
  EXPECT_FLOAT_EQ(d.Speed, 1.0f);
  EXPECT_EQ(d.Position, 0.0);
  EXPECT_EQ(d.Priority, D3DXPRIORITY_LOW);
  ID3DXAnimationSet* onTrack = nullptr;
  controller->GetTrackAnimationSet(0, &onTrack);
  EXPECT_STREQ(onTrack->GetName(), "Shoot");
  onTrack->Release();
}

TEST_F(HierarchyTest, AdvanceTimeWritesInterpolatedLoopedBlendedFrames) {
  ASSERT_EQ(Load(kSkinned), D3D_OK);
  D3DXFRAME* arm = D3DXFrameFind(root, "Arm");
  D3DXFRAME* body = D3DXFrameFind(root, "Body");
  // Set 0 at 10 ticks a second: y runs 0 -> 2 over one second, looping.
  struct Case {
    double position;
    float y;
  } cases[] = {{0.0, 0.0f}, {0.25, 0.5f}, {0.5, 1.0f}, {1.25, 0.5f}, {-0.75, 0.5f}};
  // AdvanceTime(0) applies the position just set without moving it. Shoot's keys run (1,0,0) at
  // tick 0 to (1,2,0) at tick 10, so 0.25 s is tick 2.5 and gives y = 0.5. The position 1.25 loops
  // back to 0.25, and -0.75 wraps forward to 0.25.
  for (const Case& c : cases) {
    controller->SetTrackPosition(0, c.position);
    controller->AdvanceTime(0.0, nullptr);
    EXPECT_NEAR(arm->TransformationMatrix._41, 1.0f, 1e-5) << c.position;
    EXPECT_NEAR(arm->TransformationMatrix._42, c.y, 1e-5) << c.position;
  }
  // Body is not animated, so it keeps the 1 it was loaded with.
  EXPECT_FLOAT_EQ(body->TransformationMatrix._42, 1.0f);  // not animated: kept

  // Set 1 alone: a quarter turn about y over 2 seconds, half way = 45 degrees, the same sense
  // as the matrix of a rotation about y.
  ID3DXAnimationSet* stand = nullptr;
  controller->GetAnimationSet(1, &stand);
  controller->SetTrackAnimationSet(1, stand);
  stand->Release();
  // With track 0 off, Stand on track 1 is the only input to Arm.
  controller->SetTrackEnable(0, FALSE);
  // The fields are priority, weight, speed, position and enable, in that order. Position 1.0 s is
  // tick 10 of Stand's 20, which is half way between the identity key and the quarter-turn key.
  D3DXTRACK_DESC d{D3DXPRIORITY_LOW, 1.0f, 1.0f, 1.0, TRUE};
  controller->SetTrackDesc(1, &d);
  controller->AdvanceTime(0.0, nullptr);
  D3DXMATRIX expect;
  D3DXMatrixRotationY(&expect, D3DX_PI / 4);
  for (int r = 0; r < 3; ++r)
    for (int col = 0; col < 3; ++col)
      EXPECT_NEAR(arm->TransformationMatrix.m[r][col], expect.m[r][col], 1e-5) << r << "," << col;
  // Translation comes from the frame as loaded, since the set has no position keys.
  EXPECT_NEAR(arm->TransformationMatrix._41, 1.0f, 1e-5);

  // Two tracks at 0.7 and 0.3: translations mix by weight.
  ID3DXAnimationSet* walk = nullptr;
  controller->GetAnimationSet(2, &walk);
  controller->SetTrackAnimationSet(1, walk);
  walk->Release();
  controller->SetTrackEnable(0, TRUE);
  controller->SetTrackPosition(0, 0.5);  // (1, 1, 0)
  controller->SetTrackPosition(1, 0.5);  // (0, 0, 2)
  controller->SetTrackWeight(0, 0.7f);
  controller->SetTrackWeight(1, 0.3f);
  controller->AdvanceTime(0.0, nullptr);
  // 0.7 × (1,1,0) + 0.3 × (0,0,2) = (0.7, 0.7, 0.6). Track 1 still has the enable, speed and
  // weight set earlier, apart from the new weight.
  EXPECT_NEAR(arm->TransformationMatrix._41, 0.7f, 1e-5);
  EXPECT_NEAR(arm->TransformationMatrix._42, 0.7f, 1e-5);
  EXPECT_NEAR(arm->TransformationMatrix._43, 0.6f, 1e-5);
}

TEST_F(HierarchyTest, MatrixKeysTurnAsTurns) {
  // A quarter turn about y and a move of 4 along z between ticks 0 and 10 (1 tick a second).
  ASSERT_EQ(Load(R"(xof 0303txt 0032
AnimTicksPerSecond { 1; }
Frame Spin { }
AnimationSet Turn { Animation { { Spin } AnimationKey { 4; 2;
 0;16;1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1;;,
 10;16;0,0,-1,0, 0,1,0,0, 1,0,0,0, 0,0,4,1;;; } } })"),
            D3D_OK);
  // At 1 tick a second, 5.0 s is tick 5, half way between the keys. Lerping each element would
  // give a first row of (0.5,0,-0.5), of length about 0.707. The expected result is a true 45
  // degree turn with z at half of 4.
  controller->SetTrackPosition(0, 5.0);
  controller->AdvanceTime(0.0, nullptr);
  D3DXMATRIX expect;
  D3DXMatrixRotationY(&expect, D3DX_PI / 4);
  // The only frame, Spin, is the root. Half of the move along z is 2.
  expect._43 = 2.0f;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(root->TransformationMatrix.m[r][c], expect.m[r][c], 1e-5) << r << "," << c;
}

TEST_F(HierarchyTest, CloneKeepsSetsOutputsAndTrackZero) {
  ASSERT_EQ(Load(kSkinned), D3D_OK);
  // Asks for at least one track per set. With three sets, the clone is expected to report three
  // tracks.
  UINT tracks = std::max(controller->GetMaxNumTracks(), controller->GetNumAnimationSets());
  ID3DXAnimationController* clone = nullptr;
  ASSERT_EQ(controller->CloneAnimationController(controller->GetMaxNumAnimationOutputs(),
                                                 controller->GetMaxNumAnimationSets(), tracks,
                                                 controller->GetMaxNumEvents(), &clone),
            D3D_OK);
  // The original is released here and the clone takes its place, so TearDown releases the clone.
  controller->Release();
  controller = clone;
  EXPECT_EQ(clone->GetMaxNumTracks(), 3u);
  EXPECT_EQ(clone->GetNumAnimationSets(), 3u);
  // The clone's track 0 still holds Shoot. At 0.5 s (tick 5), y is half of 2.
  clone->SetTrackPosition(0, 0.5);
  clone->AdvanceTime(0.0, nullptr);
  EXPECT_NEAR(D3DXFrameFind(root, "Arm")->TransformationMatrix._42, 1.0f, 1e-5);
}

TEST_F(HierarchyTest, NoAnimationMeansNoController) {
  ASSERT_EQ(Load("xof 0303txt 0032\nMesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; }"), D3D_OK);
  EXPECT_EQ(controller, nullptr);
  ASSERT_NE(root, nullptr);
  // A file with only a loose Mesh gets an unnamed frame to hold it, and with no AnimationSet no
  // controller is made.
  EXPECT_EQ(root->Name, nullptr);  // the loose mesh's own frame
  ASSERT_NE(root->pMeshContainer, nullptr);
  EXPECT_EQ(root->pMeshContainer->MeshData.pMesh->GetFVF(), static_cast<DWORD>(D3DFVF_XYZ));
  // The mesh has no MeshMaterialList, so the allocator was handed zero materials.
  EXPECT_EQ(alloc.materials[0].size(), 0u);
}

TEST_F(HierarchyTest, MalformedFilesFailAndFreeEverything) {
  std::string skinNamingMissingFrame = kSkinned;
  // Five characters replace the quoted "Arm" of the second SkinWeights, the first quoted
  // occurrence, so the skin names a frame that does not exist.
  skinNamingMissingFrame.replace(skinNamingMissingFrame.find("\"Arm\""), 5, "\"Leg\"");
  const std::string bad[] = {
      "xof 0303bin 0032\nFrame F {}",
      std::string(kSkinned).substr(0, std::string(kSkinned).size() / 2),
      skinNamingMissingFrame,
      "xof 0303txt 0032\nFrame F { Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,9;; } }",
      "xof 0303txt 0032\n",
  };
  for (const std::string& text : bad) {
    // Each bad file must give E_FAIL and leave both outputs null. TearDown then checks that any
    // frames or containers built along the way were freed.
    EXPECT_EQ(Load(text), E_FAIL) << text.substr(0, 40);
    EXPECT_EQ(root, nullptr);
    EXPECT_EQ(controller, nullptr);
  }
  EXPECT_EQ(D3DXLoadMeshHierarchyFromXA("no/such/file.x", D3DXMESH_MANAGED, &device, &alloc, nullptr, &root,
                                        &controller),
            E_FAIL);
}

TEST_F(HierarchyTest, AllocatorFailuresUnwindWhatWasBuilt) {
  const std::string two = R"(xof 0303txt 0032
Frame A { Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; } }
Frame B { Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; } })";
  // Call 0 builds A's container and call 1, for B, fails. The loader must then free A's frame and
  // container and return the allocator's own error.
  alloc.failContainerAt = 1;
  EXPECT_EQ(Load(two), E_OUTOFMEMORY);
  EXPECT_EQ(root, nullptr);
  alloc.failContainerAt = -1;
  // The first load left calls at 2, so it is reset so that call 1 is again B's container.
  alloc.calls = 0;
  alloc.throwContainerAt = 1;
  EXPECT_THROW(Load(two), const char*);
  EXPECT_EQ(root, nullptr);
}

// Frames 60 deep, each level also holding leaves, with a name met twice: built in file order,
// found first-in-depth-first order, freed to the last frame.
TEST_F(HierarchyTest, WideAndDeepTreesKeepFileOrderAndFreeEverything) {
  const int depth = 60, leaves = 150;
  std::string text = "xof 0303txt 0032\n";
  for (int d = 0; d < depth; ++d) {
    text += "Frame D" + std::to_string(d) + " {\n";
    for (int i = 0; i < leaves; ++i) text += "Frame L" + std::to_string(d) + "_" + std::to_string(i) + " {}\n";
  }
  // The nested Twin is the last child of D59. After 60 closing braces, a second Twin is a sibling
  // of D0.
  text += "Frame Twin { Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; } }\n" + std::string(depth, '}') + "\nFrame Twin {}\n";
  ASSERT_EQ(Load(text), D3D_OK);
  // 60 D frames with 150 leaves each gives 60 × 151 = 9060 frames, plus the two Twins, for 9062.
  EXPECT_EQ(alloc.frames, depth * (leaves + 1) + 2);
  EXPECT_EQ(alloc.containers, 1);
  D3DXFRAME* deepest = D3DXFrameFind(root, "D59");
  ASSERT_NE(deepest, nullptr);
  ASSERT_NE(deepest->pFrameFirstChild, nullptr);
  EXPECT_STREQ(deepest->pFrameFirstChild->Name, "L59_0");
  D3DXFRAME* last = deepest->pFrameFirstChild;
  while (last->pFrameSibling) last = last->pFrameSibling;
  EXPECT_STREQ(last->Name, "Twin");
  // A depth-first search reaches D59's children through D0's child chain before it reaches D0's
  // sibling.
  EXPECT_EQ(D3DXFrameFind(root, "Twin"), last);  // the nested one comes before the top-level one
  ASSERT_NE(root->pFrameSibling, nullptr);
  EXPECT_STREQ(root->pFrameSibling->Name, "Twin");
}

// A position used by many faces, each corner with its own normal, becomes one vertex per face:
// weights on that position are multiplied by the splits, and past the influence limit the file
// is refused before the skin is made.
TEST_F(HierarchyTest, SkinWeightsMultipliedBySplitVerticesAreBounded) {
  auto file = [](int bones) {
    // There are 1000 faces, all over positions 0,1,2, and each corner has its own normal
    // (0,0,i+1). That gives 3000 vertices, with position 0 split 1000 ways. Each bone lists
    // position 0 refs times, so one bone yields 1000 × 1000 influences.
    const int faces = 1000, refs = 1000;  // bones × refs × faces influences
    std::string text = "xof 0303txt 0032\nFrame Root { Frame B0 {} Frame B1 {}\nMesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; " +
                       std::to_string(faces) + ";";
    for (int f = 0; f < faces; ++f) text += "3;0,1,2,";
    text += "; MeshNormals { " + std::to_string(faces * 3) + ";";
    for (int i = 0; i < faces * 3; ++i) text += "0;0;" + std::to_string(i + 1) + ",";
    text += "; " + std::to_string(faces) + ";";
    for (int f = 0; f < faces; ++f)
      text += "3;" + std::to_string(3 * f) + "," + std::to_string(3 * f + 1) + "," + std::to_string(3 * f + 2) + ",";
    text += "; }\n";
    for (int b = 0; b < bones; ++b) {
      text += "SkinWeights { \"B" + std::to_string(b) + "\"; " + std::to_string(refs) + ";";
      for (int i = 0; i < refs; ++i) text += "0,";
      text += ";";
      for (int i = 0; i < refs; ++i) text += "0.5,";
      text += "; 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1;; }\n";
    }
    return text + "} }";
  };
  static_assert(compat::xfile::kMaxSkinInfluences == 1'000'000, "one bone reaches the limit, two pass it");
  ASSERT_EQ(Load(file(1)), D3D_OK);
  D3DXMESHCONTAINER* c = root->pMeshContainer;
  ASSERT_NE(c, nullptr);
  // One bone reaches exactly 1,000,000 influences, equal to the limit, so it loads.
  EXPECT_EQ(c->pSkinInfo->GetNumBoneInfluences(0), 1'000'000u);
  // The tree is freed and the pointer nulled here, so the second Load does not overwrite a live
  // root and TearDown does not free it twice.
  D3DXFrameDestroy(root, &alloc);
  root = nullptr;
  // Two bones give 2,000,000 influences, which is past the limit, so the file is refused with
  // nothing left allocated.
  EXPECT_EQ(Load(file(2)), E_FAIL);
  EXPECT_EQ(root, nullptr);
}

// Trees made by hand far wider and deeper than a file may give are searched and freed on a small
// stack: the walks keep their own.
TEST(FrameWalks, LongFrameChainsAreSearchedAndFreed) {
  const int kLength = 100'000;
  for (bool deep : {true, false}) {
    PlainAllocator alloc;
    D3DXFRAME* root = nullptr;
    // link always points at the slot of the next frame to create: a first-child slot when deep, a
    // sibling slot otherwise.
    D3DXFRAME** link = &root;
    for (int i = 0; i < kLength; ++i) {
      alloc.CreateFrame(i == kLength - 1 ? "Last" : nullptr, link);
      link = deep ? &(*link)->pFrameFirstChild : &(*link)->pFrameSibling;
    }
    D3DXFRAME* last = nullptr;
    // Both this and destroyed start at values the lambda must overwrite, so the checks show that
    // each call ran.
    D3DXFRAME* missing = root;
    HRESULT destroyed = E_FAIL;
    // The search and free have to work on the small stack for a chain of 100,000 frames.
    RunOnSmallStack([&] {
      last = D3DXFrameFind(root, "Last");
      missing = D3DXFrameFind(root, "Missing");
      destroyed = D3DXFrameDestroy(root, &alloc);
    });
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(missing, nullptr);
    EXPECT_EQ(destroyed, D3D_OK);
  }
}

// A file as wide as the limits allow loads and frees on a small stack.
TEST_F(HierarchyTest, WidestFileLoadsOnASmallStack) {
  std::string text = "xof 0303txt 0032\n";
  // There are kMaxFrames unnamed top-level frames, all siblings.
  for (std::size_t i = 0; i < compat::xfile::kMaxFrames; ++i) text += "Frame {}\n";
  HRESULT hr = E_FAIL;
  RunOnSmallStack([&] {
    hr = Load(text);
    if (SUCCEEDED(hr)) D3DXFrameDestroy(root, &alloc);
    // Nulled inside the lambda, so TearDown does not free the tree a second time.
    root = nullptr;
  });
  EXPECT_EQ(hr, D3D_OK);
}

TEST(SkinInfo, UpdateSkinnedMeshSumsWeightedBoneTransforms) {
  ID3DXSkinInfo* skin = nullptr;
  ASSERT_EQ(D3DXCreateSkinInfoFVF(3, D3DFVF_XYZ | D3DFVF_NORMAL, 2, &skin), D3D_OK);
  const DWORD v0[] = {0, 1};
  const float w0[] = {1.0f, 0.5f};
  const DWORD v1[] = {1};
  const float w1[] = {0.5f};
  // Vertex 0 takes weight 1 from bone 0, and vertex 1 takes 0.5 from each bone. Vertex 2 has no
  // weight.
  skin->SetBoneInfluence(0, 2, v0, w0);
  skin->SetBoneInfluence(1, 1, v1, w1);
  D3DXMATRIX bones[2];
  D3DXMatrixTranslation(&bones[0], 0, 10, 0);
  D3DXMatrixRotationY(&bones[1], D3DX_PI / 2);  // +z -> +x... and +x -> -z
  const float src[3][6] = {{1, 0, 0, 0, 0, 1}, {1, 0, 0, 1, 0, 0}, {5, 5, 5, 0, 1, 0}};
  // Starts at zero, so an unwritten vertex would show as zeros instead of the copied source.
  float dst[3][6] = {};
  ASSERT_EQ(skin->UpdateSkinnedMesh(bones, nullptr, src, dst), D3D_OK);
  // Vertex 0: translated only; normal unchanged.
  EXPECT_FLOAT_EQ(dst[0][1], 10.0f);
  EXPECT_FLOAT_EQ(dst[0][5], 1.0f);
  // Vertex 1: half translated, half turned: (0.5, 5, 0) + (0, 0, -0.5).
  EXPECT_NEAR(dst[1][0], 0.5f, 1e-6);
  EXPECT_NEAR(dst[1][1], 5.0f, 1e-6);
  EXPECT_NEAR(dst[1][2], -0.5f, 1e-6);
  EXPECT_NEAR(dst[1][3], 0.5f, 1e-6);  // normal (1,0,0): 0.5·(1,0,0) + 0.5·(0,0,-1)
  EXPECT_NEAR(dst[1][5], -0.5f, 1e-6);
  // Vertex 2 has no weights: copied.
  for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(dst[2][i], src[2][i]);
  skin->Release();
}

}  // namespace
