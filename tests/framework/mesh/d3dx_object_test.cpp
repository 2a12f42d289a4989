// Loading, animating, culling and drawing X-file mesh objects through the state cache.
#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "compat/d3dx9_mesh/small_stack.h"
#include "framework/mesh/mesh_fixture.h"

namespace {

// Walks only down the first-child chain from frame, not siblings, and returns the first mesh
// container found, or null if the chain has none.
MeshContainerEx* FirstContainer(FrameEx* frame) {
  MeshContainerEx* found = nullptr;
  for (FrameEx* f = frame; f && !found; f = static_cast<FrameEx*>(f->pFrameFirstChild))
    if (f->pMeshContainer) found = static_cast<MeshContainerEx*>(f->pMeshContainer);
  return found;
}

// Three vertices and one face in X-file text, pasted into Mesh bodies; it carries no normals and
// no materials.
const char* kTriangle = "3; 0;0;0;, 0;1;0;, 1;0;0;; 1; 3;0,1,2;;";

// Builds a file at one tick per second: frame Arm with an identity transform and a one-material
// triangle, then three animation sets S0, S1, S2, each with two keys at ticks 0 and 100.
std::string ThreeSets() {
  std::ostringstream x;
  x << "xof 0303txt 0032\nAnimTicksPerSecond { 1; }\n"
    << "Frame Root { Frame Arm { FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1;; } Mesh { " << kTriangle
    << " MeshMaterialList { 1; 1; 0;; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; } } } } }\n";
  // Set i moves Arm to x = i·100 + position, looping every 100 units.
  for (int i = 0; i < 3; ++i)
    x << "AnimationSet S" << i << " { Animation { { Arm } AnimationKey { 2; 2; 0;3;" << i * 100 << ",0,0;;, 100;3;"
      << i * 100 + 100 << ",0,0;;; } } }\n";
  return x.str();
}

TEST_F(MeshFixture, MeshWithoutNormalsOrMaterialsGetsComputedNormalsAndGrey) {
  std::string path = Write("plain.x", std::string("xof 0303txt 0032\nFrame F { Mesh M { ") + kTriangle + " } }");
  CD3DXObject object;
  object.Load(path.c_str());
  MeshContainerEx* c = FirstContainer(object.GetRoot());
  ASSERT_NE(c, nullptr);
  ID3DXMesh* mesh = c->MeshData.pMesh;
  // The file gives no normals, yet the loaded mesh's vertex format has them, so Load computes
  // them.
  ASSERT_TRUE(mesh->GetFVF() & D3DFVF_NORMAL);
  float* v = nullptr;
  mesh->LockVertexBuffer(D3DLOCK_READONLY, reinterpret_cast<void**>(&v));
  // Each vertex is six floats, position then normal, so v[5] is the z of the first vertex's
  // normal.
  EXPECT_FLOAT_EQ(v[5], -1.0f);  // clockwise from -z faces -z
  mesh->UnlockVertexBuffer();
  ASSERT_EQ(c->NumMaterials, 1u);
  const D3DMATERIAL9& m = c->pMaterials[0].MatD3D;
  // With no material list, one grey material is made: diffuse, ambient and specular 0.5, diffuse
  // alpha 0, emissive 0 and power 0.
  EXPECT_FLOAT_EQ(m.Diffuse.r, 0.5f);
  EXPECT_FLOAT_EQ(m.Diffuse.a, 0.0f);
  EXPECT_FLOAT_EQ(m.Ambient.g, 0.5f);
  EXPECT_FLOAT_EQ(m.Specular.b, 0.5f);
  EXPECT_FLOAT_EQ(m.Emissive.r, 0.0f);
  EXPECT_FLOAT_EQ(m.Power, 0.0f);
  EXPECT_EQ(c->textures[0].entry, nullptr);
  // loadedMaterials keeps a byte-for-byte copy of each material as loaded; blending and alpha work
  // from it.
  EXPECT_EQ(std::memcmp(&c->loadedMaterials[0], &m, sizeof(m)), 0);
  EXPECT_EQ(c->sourceBlend, static_cast<DWORD>(D3DBLEND_SRCALPHA));
  EXPECT_EQ(c->destBlend, static_cast<DWORD>(D3DBLEND_INVSRCALPHA));
  // A file without animation sets yields no controller and no fade records.
  EXPECT_EQ(object.GetController(), nullptr);
  EXPECT_TRUE(object.GetRecords().empty());
  // The sphere is centred on the vertex mean (1/3, 1/3, 0); the corners (0,1,0) and (1,0,0) lie
  // √((1/3)² + (2/3)²) = √5/3 from it, the largest distance.
  EXPECT_NEAR(c->sphereRadius, std::sqrt(5.0f) / 3.0f, 1e-5);
}

// The second mesh names the picture in another spelling: one file, one entry.
TEST_F(MeshFixture, ContainersNamingOneTextureShareItsEntryAndAmbientIsDiffuse) {
  const std::filesystem::path tga = WriteTga("shared.tga");
  const std::filesystem::path folder = tga.parent_path();
  std::string base = tga.filename().string();
  for (char& c : base) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // Same file, other text: the folder, "/./../" and the folder's own name, "//", then the file
  // name in upper case.
  const std::string spelt = folder.string() + "/./../" + folder.filename().string() + "//" + base;
  // An X-file material has no ambient colour of its own; here diffuse is 0.25, 0.5, 0.75, 1, and
  // the checks below expect ambient to equal it.
  auto mat = [](const std::string& name) {
    return "MeshMaterialList { 1; 1; 0;; Material { 0.25;0.5;0.75;1;; 3; 0;0;0;; 0;0;0;; TextureFilename { \"" + name +
           "\"; } } }";
  };
  std::string path = Write("shared.x", "xof 0303txt 0032\nFrame A { Mesh { " + std::string(kTriangle) + mat(tga.string()) +
                                           " } }\nFrame B { Mesh { " + kTriangle + mat(spelt) + " } }");
  const std::string file = std::filesystem::canonical(tga).string();
  {
    CD3DXObject object;
    object.Load(path.c_str());
    auto* a = static_cast<MeshContainerEx*>(object.GetRoot()->pMeshContainer);
    auto* b = static_cast<MeshContainerEx*>(object.GetRoot()->pFrameSibling->pMeshContainer);
    ASSERT_NE(a->textures[0].entry, nullptr);
    EXPECT_EQ(a->textures[0].entry, b->textures[0].entry);
    EXPECT_EQ(a->textures[0].entry->referenceCount, 2);
    EXPECT_EQ(a->textures[0].entry->name, file);
    // After loading, the material's texture file name is null; the texture is reached through the
    // container's entry.
    EXPECT_EQ(a->pMaterials[0].pTextureFilename, nullptr);
    EXPECT_FLOAT_EQ(a->pMaterials[0].MatD3D.Ambient.g, 0.5f);
    EXPECT_FLOAT_EQ(a->loadedMaterials[0].Ambient.b, 0.75f);
  }
  // The list is read under its lock, as every reader does.
  std::lock_guard<std::mutex> lock(g_TextureListLock);
  for (TextureEntry* e : g_TextureList) EXPECT_NE(e->name, file);  // released with the object
}

TEST_F(MeshFixture, ThreeAnimationSetsPlayOnThreeTracks) {
  CD3DXObject object;
  object.Load(Write("three.x", ThreeSets()).c_str());
  ID3DXAnimationController* c = object.GetController();
  ASSERT_NE(c, nullptr);
  ASSERT_GE(c->GetMaxNumTracks(), 3u);
  for (UINT t = 0; t < 3; ++t) {
    ID3DXAnimationSet* set = nullptr;
    c->GetTrackAnimationSet(t, &set);
    ASSERT_NE(set, nullptr);
    std::string expected = "S";
    expected += std::to_string(t);
    EXPECT_EQ(std::string(set->GetName()), expected);
    set->Release();
    D3DXTRACK_DESC d{};
    c->GetTrackDesc(t, &d);
    // All three sets are placed on tracks 0 to 2 at weight 1, but only track 0 is enabled.
    EXPECT_EQ(d.Enable != FALSE, t == 0) << t;
    EXPECT_FLOAT_EQ(d.Weight, 1.0f);
  }
  ASSERT_EQ(object.GetRecords().size(), 1u);
  EXPECT_EQ(object.GetRecords()[0].track, 0u);
  EXPECT_FLOAT_EQ(object.GetRecords()[0].fadeDuration, 1.0f);

  // Track 0 alone moves the frame with the object's time.
  object.SetTime(25.0);
  object.Update();
  // _41 is the x of the translation row: set S0 at time 25 puts Arm at 0 × 100 + 25 = 25.
  EXPECT_NEAR(object.GetFrameMatrix("Arm")._41, 25.0f, 1e-4);
}

TEST_F(MeshFixture, FadeRecordWeightsOverTime) {
  CD3DXObject object;
  object.Load(Write("fade.x", ThreeSets()).c_str());
  ID3DXAnimationController* c = object.GetController();
  object.SetTime(100.0);
  // At time 100, set 1 starts to fade in over 10 units, adding a second record.
  object.SetAnimation(1, 10.0f);
  struct Step {
    double time;
    std::vector<float> records;  // weights, oldest first
    float track0, track1;
  } steps[] = {{105.0, {0.5f, 0.5f}, 0.5f, 0.5f}, {110.0, {0.0f, 1.0f}, 0.0f, 1.0f}, {111.0, {1.0f}, 0.0f, 1.0f}};
  for (const Step& s : steps) {
    object.SetTime(s.time);
    object.Update();
    ASSERT_EQ(object.GetRecords().size(), s.records.size()) << s.time;
    for (std::size_t i = 0; i < s.records.size(); ++i)
      EXPECT_NEAR(object.GetRecords()[i].weight, s.records[i], 1e-6) << s.time;
    D3DXTRACK_DESC d0{}, d1{}, d2{};
    c->GetTrackDesc(0, &d0);
    c->GetTrackDesc(1, &d1);
    c->GetTrackDesc(2, &d2);
    EXPECT_NEAR(d0.Weight, s.track0, 1e-6) << s.time;
    // Track 0 stays enabled exactly while its record is kept, even at weight 0.
    EXPECT_EQ(d0.Enable != FALSE, s.records.size() == 2) << s.time;
    EXPECT_NEAR(d1.Weight, s.track1, 1e-6) << s.time;
    EXPECT_TRUE(d1.Enable);
    EXPECT_FALSE(d2.Enable);
  }
  // Set 1 started at position 0 at time 100; at 111 it is at 11 and plays alone.
  EXPECT_NEAR(object.GetFrameMatrix("Arm")._41, 111.0f, 1e-3);

  // Three records: 1.0, 0.5, 0.2 layer to 0.48, 0.4, 0.2.
  object.SetTime(113.0);
  // At 118 the fade started at 116 is 2/10 = 0.2 through and the one from 113 is 5/10 = 0.5; set
  // 1's fade is long finished at 1.0.
  object.SetAnimation(2, 10.0f);  // at 113
  object.SetTime(116.0);
  object.SetAnimation(0, 10.0f);  // at 116
  object.SetTime(118.0);
  object.Update();
  ASSERT_EQ(object.GetRecords().size(), 3u);
  // The expected numbers layer from newest to oldest, each weight scaled by one minus every newer
  // layered weight: 0.2, then 0.5 × 0.8 = 0.4, then 1.0 × 0.8 × 0.6 = 0.48.
  EXPECT_NEAR(object.GetRecords()[0].weight, 0.48f, 1e-5);
  EXPECT_NEAR(object.GetRecords()[1].weight, 0.4f, 1e-5);
  EXPECT_NEAR(object.GetRecords()[2].weight, 0.2f, 1e-5);
}

TEST_F(MeshFixture, TwoRecordsOnOneTrackLeaveTheNewerWeight) {
  CD3DXObject object;
  object.Load(Write("same.x", ThreeSets()).c_str());
  object.SetTime(10.0);
  object.SetAnimation(2, 10.0f);
  object.SetTime(12.0);
  object.SetAnimation(2, 10.0f);
  object.SetTime(13.0);
  // At 13 the fade begun at 12 is 1/10 = 0.1 and the one begun at 10 is 3/10 = 0.3, so both
  // records point at track 2.
  object.Update();
  // Records 1.0, 0.3, 0.1 layer to 0.657, 0.27, 0.1; track 2 keeps the newer 0.1.
  D3DXTRACK_DESC d{};
  object.GetController()->GetTrackDesc(2, &d);
  EXPECT_TRUE(d.Enable);
  EXPECT_NEAR(d.Weight, 0.1f, 1e-5);
  object.GetController()->GetTrackDesc(0, &d);
  EXPECT_NEAR(d.Weight, 0.657f, 1e-5);
  object.GetController()->GetTrackDesc(1, &d);
  // Set 1 was never asked for, so track 1 stays disabled.
  EXPECT_FALSE(d.Enable);
}

TEST_F(MeshFixture, ZeroLengthFadeCutsOver) {
  CD3DXObject object;
  object.Load(Write("cut.x", ThreeSets()).c_str());
  object.SetTime(20.0);
  object.SetAnimation(2, 0.0f);
  object.Update();  // no time has passed: the new track is fully in at once
  ASSERT_EQ(object.GetRecords().size(), 2u);
  // With a zero-length fade the new record is at 1.0 and the old at 0.0 on the first Update, with
  // no time having passed.
  EXPECT_FLOAT_EQ(object.GetRecords()[0].weight, 0.0f);
  EXPECT_FLOAT_EQ(object.GetRecords()[1].weight, 1.0f);
  object.SetTime(20.5);
  object.Update();  // any time passed: the finished fade drops the older record
  ASSERT_EQ(object.GetRecords().size(), 1u);
  EXPECT_EQ(object.GetRecords()[0].track, 2u);
  EXPECT_FLOAT_EQ(object.GetRecords()[0].weight, 1.0f);
}

TEST_F(MeshFixture, BoneBufferFitsTheLargestSkin) {
  // Two skinned containers with 20 and 35 bones, one frame per bone.
  std::ostringstream x;
  x << "xof 0303txt 0032\nFrame Root {\n";
  // 35 empty frames, B0 to B34, serve as bones for both containers.
  for (int b = 0; b < 35; ++b) x << " Frame B" << b << " { }\n";
  for (int bones : {20, 35}) {
    // Each container's skin names the first 20 or the first 35 of those frames.
    x << " Mesh { " << kTriangle << " XSkinMeshHeader { 1; 1; " << bones << "; }\n";
    for (int b = 0; b < bones; ++b)
      x << "  SkinWeights { \"B" << b << "\"; 1; 0; 1.0; 1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;; }\n";
    x << " }\n";
  }
  x << "}\n";
  CD3DXObject object;
  object.Load(Write("bones.x", x.str()).c_str());
  // The capacity is the largest skin's 35 bones, not the sum 55.
  EXPECT_EQ(object.GetBoneCapacity(), 35u);
  auto* c = static_cast<MeshContainerEx*>(object.GetRoot()->pMeshContainer);
  ASSERT_NE(c->pSkinInfo, nullptr);
  // Bone slots point at the frames' combined matrices themselves, so each Update reaches the skin
  // without copying.
  EXPECT_EQ(c->boneMatrixPointers[3], &static_cast<FrameEx*>(D3DXFrameFind(object.GetRoot(), "B3"))->CombinedTransformationMatrix);
  object.Release();
  // Release clears both the bone capacity and the root.
  EXPECT_EQ(object.GetBoneCapacity(), 0u);
  EXPECT_EQ(object.GetRoot(), nullptr);
}

TEST_F(MeshFixture, MaterialBlendingAndAlpha) {
  std::string path = Write("blend.x", std::string("xof 0303txt 0032\nFrame F { Mesh { ") + kTriangle +
                                          " MeshMaterialList { 1; 1; 0;; Material { 0.2;0.4;0.6;1;; 2; 0;0;0;; "
                                          "0.1;0.1;0.1;; } } } }");
  CD3DXObject object;
  object.Load(path.c_str());
  auto* c = FirstContainer(object.GetRoot());
  D3DMATERIAL9& m = c->pMaterials[0].MatD3D;
  // SetAlpha writes the working material's diffuse and emissive alpha; the loaded copy keeps 1.
  object.SetAlpha(0.5f);
  EXPECT_FLOAT_EQ(m.Diffuse.a, 0.5f);
  EXPECT_FLOAT_EQ(m.Emissive.a, 0.5f);
  EXPECT_FLOAT_EQ(c->loadedMaterials[0].Diffuse.a, 1.0f);
  // Factor 0 gives back the loaded material exactly, even after SetAlpha changed the working one.
  object.BlendAllMaterials(Material(1, 1, 1, 1, 0.5f), 0.0f);
  EXPECT_EQ(std::memcmp(&m, &c->loadedMaterials[0], sizeof(m)), 0);
  object.BlendAllMaterials(Material(1, 0, 0, 1, 1.0f), 1.0f);
  EXPECT_FLOAT_EQ(m.Diffuse.r, 1.0f);
  EXPECT_FLOAT_EQ(m.Ambient.g, 0.0f);
  object.BlendAllMaterials(Material(1, 1, 1, 1, 0.0f), 0.5f);
  // Blending starts from the loaded material, not the working one: diffuse g (0.4 + 1) / 2 = 0.7
  // and power (2 + 0) / 2 = 1, where the working green after the previous blend was 0.
  EXPECT_FLOAT_EQ(m.Diffuse.g, 0.7f);
  EXPECT_FLOAT_EQ(m.Power, 1.0f);
  object.SetBlend(D3DBLEND_ZERO, D3DBLEND_ONE);
  // SetBlend writes the blend pair into each container.
  EXPECT_EQ(c->sourceBlend, static_cast<DWORD>(D3DBLEND_ZERO));
  EXPECT_EQ(c->destBlend, static_cast<DWORD>(D3DBLEND_ONE));
}

TEST_F(MeshFixture, GetFrameMatrixCombinesWithTheWorld) {
  std::string path = Write("neck.x", R"(xof 0303txt 0032
Frame Body { FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,1,0,1;; }
 Frame Frame8_Neck { FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0.5,0,1;; } }
 Frame { } })");
  CD3DXObject object;
  object.Load(path.c_str());
  D3DXMatrixTranslation(object.GetMatrix(), 10, 0, 0);
  object.Update();
  D3DXMATRIX neck = object.GetFrameMatrix("Frame8_Neck");
  EXPECT_FLOAT_EQ(neck._41, 10.0f);
  // Body sits at y 1 and the neck 0.5 above it, and the world moves everything 10 along x: neck at
  // (10, 1.5).
  EXPECT_FLOAT_EQ(neck._42, 1.5f);
  D3DXMATRIX none = object.GetFrameMatrix("Nowhere");
  // A name no frame carries gives identity; the nameless frame in the file must not break the
  // search.
  EXPECT_TRUE(D3DXMatrixIsIdentity(&none));
  EXPECT_EQ(std::memcmp(&device.world, object.GetMatrix(), sizeof(D3DMATRIX)), 0);  // Update sent the world
}

TEST_F(MeshFixture, CulledByIsVisibleAndMaterialKept) {
  std::string path = Write("cull.x", std::string("xof 0303txt 0032\nFrame F { Mesh { ") + kTriangle + " } }");
  CD3DXObject object;
  object.Load(path.c_str());
  // Camera at (0, 3, -3) looking at the origin.
  struct Case {
    float x, y, z;
    bool visible;
  } cases[] = {{0, 0, 0, true}, {0, 3, -6, false}, {0, 0, 600, false}, {40, 0, 0, false}, {3, 0, 0, true}};
  for (const Case& cs : cases) {
    D3DXMatrixTranslation(object.GetMatrix(), cs.x, cs.y, cs.z);
    object.Update();
    EXPECT_EQ(object.IsVisible(), cs.visible) << cs.x << "," << cs.y << "," << cs.z;
  }
  D3DMATERIAL9 before = Material(0.3f, 0.3f, 0.3f, 1, 1);
  CDirectX9::SafeSetMaterial(&before);
  D3DXMatrixTranslation(object.GetMatrix(), 0, 3, -6);
  object.Update();
  device.draws.clear();
  object.Render();
  // A culled object draws nothing and leaves the cached material as it was.
  EXPECT_TRUE(device.draws.empty());
  EXPECT_EQ(std::memcmp(&CDirectX9::GetCachedMaterial(), &before, sizeof(before)), 0);
  D3DXMatrixIdentity(object.GetMatrix());
  object.Update();
  object.Render();
  EXPECT_EQ(device.draws.size(), 1u);
  EXPECT_EQ(std::memcmp(&CDirectX9::GetCachedMaterial(), &before, sizeof(before)), 0);
  // A drawn object puts back the material cached before it, both in the cache and on the device.
  EXPECT_EQ(std::memcmp(&device.material, &before, sizeof(before)), 0);
}

TEST_F(MeshFixture, PlainContainerDrawsEachMaterialWithItsTexture) {
  std::string t[3] = {WriteTga("m0.tga"), WriteTga("m1.tga"), WriteTga("m2.tga")};
  std::ostringstream x;
  x << "xof 0303txt 0032\nFrame F { Mesh { 9; 0;0;0;,0;1;0;,1;0;0;, 0;0;0;,0;1;0;,1;0;0;, 0;0;0;,0;1;0;,1;0;0;;"
    << " 3; 3;0,1,2;, 3;3,4,5;, 3;6,7,8;; MeshMaterialList { 3; 3; 2,1,0;;";
  for (int i = 0; i < 3; ++i)
    x << " Material { " << i * 0.25 << ";0;0;1;; 0; 0;0;0;; 0;0;0;; TextureFilename { \"" << t[i] << "\"; } }";
  x << " } } }";
  CD3DXObject object;
  object.Load(Write("three_materials.x", x.str()).c_str());
  auto* c = FirstContainer(object.GetRoot());
  object.Update();
  device.draws.clear();
  object.Render();
  ASSERT_EQ(device.draws.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(device.draws[i].material.Diffuse.r, i * 0.25f);
    EXPECT_EQ(device.draws[i].texture, c->textures[i].GetTexture());
    EXPECT_NE(device.draws[i].texture, nullptr);
    // Each draw has the default blend pair that Load gives the container.
    EXPECT_EQ(device.draws[i].renderStates[D3DRS_SRCBLEND], static_cast<DWORD>(D3DBLEND_SRCALPHA));
    EXPECT_EQ(device.draws[i].renderStates[D3DRS_DESTBLEND], static_cast<DWORD>(D3DBLEND_INVSRCALPHA));
  }
  // With the no-texture flag the texture bound before stays.
  CD3DSafeTexture other;
  CDirectX9::CreateTexture(t[0].c_str(), &other);
  CDirectX9::SafeSetTexture(0, &other);
  // With m_NoTexture set, Render leaves texture slot 0 as bound, so all three draws show other's
  // texture.
  object.m_NoTexture = true;
  device.draws.clear();
  object.Render();
  ASSERT_EQ(device.draws.size(), 3u);
  for (const RecordedDraw& d : device.draws) EXPECT_EQ(d.texture, other.GetTexture());
  // The slot is emptied before the handle is released.
  CDirectX9::SafeSetTexture(0, nullptr);
  CDirectX9::ReleaseTexture(&other);
}

TEST_F(MeshFixture, SkinnedAnimatedMeshIsDrawnInWorldSpace) {
  // A quad without normals whose top two vertices follow the bone Top, which the animation
  // lifts from y 1 to 3 over 10 units.
  std::string path = Write("skinned.x", R"(xof 0303txt 0032
AnimTicksPerSecond { 1; }
Frame Root {
 Frame Top { }
 Mesh { 4; 0;0;0;, 0;1;0;, 1;1;0;, 1;0;0;; 1; 4;0,1,2,3;;
  MeshMaterialList { 1; 1; 0;; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; } }
  XSkinMeshHeader { 1; 1; 2; }
  SkinWeights { "Root"; 2; 0,3; 1,1; 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1;; }
  SkinWeights { "Top"; 2; 1,2; 1,1; 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,-1,0,1;; } } }
AnimationSet Lift { Animation { { Top } AnimationKey { 2; 2; 0;3;0,1,0;;, 10;3;0,3,0;;; } } })");
  CD3DXObject object;
  object.Load(path.c_str());
  D3DXMatrixTranslation(object.GetMatrix(), 1, 0, 0);
  object.SetTime(5.0);  // Top at y = 2
  object.Update();
  device.draws.clear();
  object.Render();
  ASSERT_EQ(device.draws.size(), 1u);
  const RecordedDraw& d = device.draws[0];
  // Skinned vertices are moved into world space before drawing, so the device's world matrix is
  // identity and the world's x shift of 1 appears in the vertex data.
  EXPECT_TRUE(D3DXMatrixIsIdentity(reinterpret_cast<const D3DXMATRIX*>(&d.world)));
  ASSERT_EQ(d.verts.size(), 6u);  // fan 0,1,2 and 0,2,3

  EXPECT_FLOAT_EQ(d.verts[0][0], 1.0f);
  EXPECT_FLOAT_EQ(d.verts[0][1], 0.0f);
  EXPECT_FLOAT_EQ(d.verts[1][0], 1.0f);
  EXPECT_FLOAT_EQ(d.verts[1][1], 2.0f);  // offset down by 1, Top up by 2
  // Vertex 2 at (1, 1, 0) follows Top the same way: y 1 − 1 + 2 = 2, x 1 + 1 = 2.
  EXPECT_FLOAT_EQ(d.verts[2][0], 2.0f);
  EXPECT_FLOAT_EQ(d.verts[2][1], 2.0f);
  // verts[5] is vertex 3 of the second triangle, bound to Root, so it keeps y 0.
  EXPECT_FLOAT_EQ(d.verts[5][1], 0.0f);
}

TEST_F(MeshFixture, MalformedFilesThrowTheLoadMessage) {
  // A binary header, a file cut off mid-mesh, a vertex count above the vertices given, a face
  // index 7 past three vertices, and skin weights naming a frame that does not exist.
  const std::string bad[] = {
      "xof 0303bin 0032\nFrame F { }",
      "xof 0303txt 0032\nFrame F { Mesh { 3; 0;0;0;, 1;0;0;",
      "xof 0303txt 0032\nFrame F { Mesh { 9; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; } }",
      "xof 0303txt 0032\nFrame F { Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,7;; } }",
      "xof 0303txt 0032\nFrame F { Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; "
      "SkinWeights { \"Missing\"; 1; 0; 1.0; 1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;; } } }",
  };
  for (const std::string& text : bad) {
    std::string path = Write("bad.x", text);
    CD3DXObject object;
    try {
      object.Load(path.c_str());
      ADD_FAILURE() << "no throw for " << text;
    } catch (const char* message) {
      EXPECT_EQ(std::string(message), "Failed CD3DXObject::Load D3DXLoadMeshHierarchyFromX[" + path + "]");
    }
    // Every failure leaves the object without a root.
    EXPECT_EQ(object.GetRoot(), nullptr);
  }
}

TEST_F(MeshFixture, MissingTextureThrowsItsNameAndLeaksNothing) {
  std::string path = Write("notex.x", std::string("xof 0303txt 0032\nFrame F { Mesh { ") + kTriangle +
                                          " MeshMaterialList { 1; 1; 0;; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; "
                                          "TextureFilename { \"no/such.tga\"; } } } } }");
  // Takes the device's reference count before the load, to compare after the object is destroyed.
  ULONG refs = device.refs;
  {
    CD3DXObject object;
    try {
      object.Load(path.c_str());
      ADD_FAILURE();
    } catch (const char* message) {
      EXPECT_NE(std::string(message).find("no/such.tga"), std::string::npos) << message;
    }
  }
  // After the failed load and the object's destruction, the device holds the same number of
  // references as before.
  EXPECT_EQ(device.refs, refs);
}

}  // namespace

namespace {

// An object whose hierarchy is made by hand, far wider or deeper than any file may give.
class HandMadeObject : public CD3DXObject {
 public:
  // Sets the root directly, without Load; Release afterwards clears it like any loaded root.
  void Graft(FrameEx* root) { m_Root = root; }
};

}  // namespace

// Updating, culling, drawing, searching, blending and freeing walk the frames on a small stack:
// the walks keep their own.
TEST_F(MeshFixture, LongFrameChainsAreWalkedWithoutTheCallStack) {
  // 100,000 frames, chained as children when deep is true and as siblings when it is false.
  const int kLength = 100'000;
  for (bool deep : {true, false}) {
    HandMadeObject object;
    FrameEx* root = nullptr;
    FrameEx* at = nullptr;
    for (int i = 0; i < kLength; ++i) {
      auto* f = new FrameEx;
      // Deep frames each move 1 along x, so combined translations add up to 100,000 at the last
      // one; siblings do not combine, leaving 0.
      D3DXMatrixTranslation(&f->TransformationMatrix, deep ? 1.0f : 0.0f, 0, 0);
      // Only the last frame has a name, so the search must walk the whole chain to find it.
      if (i == kLength - 1) f->Name = new char[5]{'L', 'a', 's', 't', '\0'};
      if (!root) root = f;
      else if (deep) at->pFrameFirstChild = f;
      else at->pFrameSibling = f;
      at = f;
    }
    object.Graft(root);
    D3DXMATRIX last;
    // Every walk runs on a small stack; a walk that recursed once per frame would need far more
    // than it has.
    RunOnSmallStack([&] {
      object.Update();
      object.Render();
      object.SetAlpha(0.5f);
      last = object.GetFrameMatrix("Last");
      object.Release();
    });
    EXPECT_FLOAT_EQ(last._41, deep ? static_cast<float>(kLength) : 0.0f);
    EXPECT_EQ(object.GetRoot(), nullptr);
  }
}
