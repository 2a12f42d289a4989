// The state cache against a recording device: which sets reach the device, and what the
// restores send after a reset.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "recording_device.h"
#include "framework/graphics/directx9.h"
#include "framework/graphics/safe_texture.h"

namespace {

class StateCache : public ::testing::Test {
 protected:
  // No InitDevice runs here. The cache therefore holds the recording device's starting values (0
  // for states, identity for transforms) plus the material InitSafeSetState sets.
  void SetUp() override {
    g_Device = &device_;
    CDirectX9::InitSafeSetState();
    device_.ResetCounts();
  }
  void TearDown() override {
    // Bound-texture slots are emptied so no slot keeps an entry pointer from a finished test, such
    // as the local TextureEntry in AnEmptyHandleAlwaysUnbinds.
    for (CD3DSafeTexture& slot : g_BoundTextures) slot.entry = nullptr;
    g_Device = nullptr;
  }
  RecordingDevice device_;
};

// This returns the thrown C string, or "" when nothing was thrown. An exception of any other type
// passes through.
std::string Thrown(void (*f)()) {
  try {
    f();
  } catch (const char* message) {
    return message;
  }
  return "";
}

TEST_F(StateCache, InitReadsEveryListedStateAndSetsTheWhiteMaterial) {
  RecordingDevice fresh;
  // A fresh device means the counts below come from this init alone. The counts are 103 render
  // states, 8 stages × 18 stage types, 16 samplers × 13 sampler types and 14 transforms.
  g_Device = &fresh;
  CDirectX9::InitSafeSetState();
  EXPECT_EQ(fresh.Count("GetRenderState"), 103);
  EXPECT_EQ(fresh.Count("GetTextureStageState"), 8 * 18);
  EXPECT_EQ(fresh.Count("GetSamplerState"), 16 * 13);
  EXPECT_EQ(fresh.Count("GetTransform"), 14);
  EXPECT_EQ(fresh.Count("SetMaterial"), 1);
  EXPECT_EQ(fresh.material.Diffuse.a, 1.0f);
  EXPECT_EQ(fresh.material.Power, 1.0f);
  // Any failing read aborts the init with a message naming that read.
  fresh.failing.insert("GetSamplerState");
  EXPECT_STREQ(Thrown([] { CDirectX9::InitSafeSetState(); }).c_str(), "Failed CDirectX9::InitSafeSetState GetSamplerState");
}

TEST_F(StateCache, UnchangedValuesMakeNoDeviceCall) {
  struct Case {
    const char* method;
    void (*set)(DWORD value);
  };
  const Case cases[] = {
      {"SetRenderState", [](DWORD v) { CDirectX9::SafeSetRenderState(D3DRS_AMBIENT, v); }},
      {"SetTextureStageState", [](DWORD v) { CDirectX9::SafeSetTextureStageState(7, D3DTSS_CONSTANT, v); }},
      {"SetSamplerState", [](DWORD v) { CDirectX9::SafeSetSamplerState(15, D3DSAMP_MAGFILTER, v); }},
      {"SetTransform",
       [](DWORD v) {
         D3DMATRIX m{};
         // The value goes into the translation _41, so 5 and 6 give different matrices.
         m._41 = static_cast<float>(v);
         CDirectX9::SafeSetTransform(D3DTS_WORLD3, &m);
       }},
      {"SetMaterial",
       [](DWORD v) {
         D3DMATERIAL9 m{};
         m.Power = static_cast<float>(v);
         CDirectX9::SafeSetMaterial(&m);
       }},
  };
  for (const Case& c : cases) {
    device_.ResetCounts();
    // The first 5 differs from the initial 0 or identity and is sent. The repeat matches the cache
    // and is dropped, and 6 is sent: 2 calls in all.
    c.set(5);
    c.set(5);
    EXPECT_EQ(device_.Count(c.method), 1) << c.method;
    c.set(6);
    EXPECT_EQ(device_.Count(c.method), 2) << c.method;
  }
}

TEST_F(StateCache, TypesOutsideTheListsThrowWithoutADeviceCall) {
  struct Case {
    void (*set)();
    const char* message;
  };
  // Each row is a type or index outside the cache's lists. Each throws before touching the device,
  // so the calls map stays empty.
  const Case cases[] = {
      {[] { CDirectX9::SafeSetRenderState(static_cast<D3DRENDERSTATETYPE>(0), 1); },
       "Failed CDirectX9::SafeSetRenderState not UsableRenderState"},
      {[] { CDirectX9::SafeSetRenderState(static_cast<D3DRENDERSTATETYPE>(255), 1); },
       "Failed CDirectX9::SafeSetRenderState not UsableRenderState"},
      {[] { CDirectX9::SafeSetRenderState(static_cast<D3DRENDERSTATETYPE>(100000), 1); },
       "Failed CDirectX9::SafeSetRenderState not UsableRenderState"},
      {[] { CDirectX9::SafeSetTextureStageState(0, static_cast<D3DTEXTURESTAGESTATETYPE>(12), 1); },
       "Failed CDirectX9::SafeSetTextureStageState not UsableTextureStageState"},
      {[] { CDirectX9::SafeSetTextureStageState(8, D3DTSS_COLOROP, 1); },
       "Failed CDirectX9::SafeSetTextureStageState not UsableTextureStageState"},
      {[] { CDirectX9::SafeSetSamplerState(0, static_cast<D3DSAMPLERSTATETYPE>(14), 1); },
       "Failed CDirectX9::SafeSetSamplerState not UsableSamplerState"},
      {[] { CDirectX9::SafeSetSamplerState(16, D3DSAMP_MAGFILTER, 1); },
       "Failed CDirectX9::SafeSetSamplerState not UsableSamplerState"},
      {[] {
         D3DMATRIX m{};
         CDirectX9::SafeSetTransform(static_cast<D3DTRANSFORMSTATETYPE>(1), &m);
       },
       "Failed CDirectX9::SafeSetTransform not UsableTransformState"},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(Thrown(c.set).c_str(), c.message);
  }
  EXPECT_TRUE(device_.calls.empty());
}

TEST_F(StateCache, TransformsCompareBytesSoNegativeZeroIsSent) {
  D3DMATRIX m{};
  m._11 = m._22 = m._33 = m._44 = 1;
  CDirectX9::SafeSetTransform(D3DTS_WORLD, &m);  // equals the identity read at start
  EXPECT_EQ(device_.Count("SetTransform"), 0);
  // −0.0f compares equal to 0.0f as a float, but its bytes differ, so the set is sent.
  m._12 = -0.0f;
  CDirectX9::SafeSetTransform(D3DTS_WORLD, &m);
  EXPECT_EQ(device_.Count("SetTransform"), 1);
}

TEST_F(StateCache, MaterialWithNaNIsAlwaysSentAndCachedBeforeSending) {
  D3DMATERIAL9 m = CDirectX9::GetCachedMaterial();
  CDirectX9::SafeSetMaterial(&m);
  EXPECT_EQ(device_.Count("SetMaterial"), 0);
  m.Specular.g = std::numeric_limits<float>::quiet_NaN();
  // A NaN member never matches, so both identical sets reach the device.
  CDirectX9::SafeSetMaterial(&m);
  CDirectX9::SafeSetMaterial(&m);
  EXPECT_EQ(device_.Count("SetMaterial"), 2);
  device_.failing.insert("SetMaterial");
  m.Power = 9;
  // Unlike render states, the material is cached before the device call. Power stays 9 even though
  // SetMaterial failed.
  EXPECT_STREQ(Thrown([] {
                 D3DMATERIAL9 n{};
                 n.Power = 9;
                 CDirectX9::SafeSetMaterial(&n);
               }).c_str(),
               "Failed CDirectX9::SafeSetMaterial SetMaterial");
  EXPECT_EQ(CDirectX9::GetCachedMaterial().Power, 9.0f);
}

TEST_F(StateCache, AFailedSetKeepsTheOldValueAndNamesTheType) {
  device_.failing.insert("SetRenderState");
  EXPECT_STREQ(Thrown([] { CDirectX9::SafeSetRenderState(D3DRS_ALPHABLENDENABLE, 1); }).c_str(),
               "Failed CDirectX9::SafeSetRenderState SetRenderState[27]");
  // The failed set did not update the cache, so the same value 1 is sent again once failing is
  // cleared. That makes 2 calls, the failed one included.
  EXPECT_EQ(CDirectX9::GetCachedRenderState(D3DRS_ALPHABLENDENABLE), 0u);
  device_.failing.clear();
  CDirectX9::SafeSetRenderState(D3DRS_ALPHABLENDENABLE, 1);
  EXPECT_EQ(device_.Count("SetRenderState"), 2);
  device_.failing.insert("SetSamplerState");
  EXPECT_STREQ(Thrown([] { CDirectX9::SafeSetSamplerState(3, D3DSAMP_MIPFILTER, 2); }).c_str(),
               "Failed CDirectX9::SafeSetSamplerState SetSamplerState[3][7]");
}

TEST_F(StateCache, AnEmptyHandleAlwaysUnbinds) {
  CD3DSafeTexture empty;
  CDirectX9::SafeSetTexture(0, &empty);
  CDirectX9::SafeSetTexture(0, &empty);
  // An empty handle is sent on every call, and its stage reads −1.
  EXPECT_EQ(device_.Count("SetTexture"), 2);
  EXPECT_EQ(empty.stage, -1);
  // Two handles on one entry count as the same texture.
  TextureEntry entry;
  CD3DSafeTexture a, b;
  a.entry = b.entry = &entry;
  CDirectX9::SafeSetTexture(2, &a);
  CDirectX9::SafeSetTexture(2, &b);
  // b's set made no device call, so the total rises by only one, yet b still records stage 2.
  EXPECT_EQ(device_.Count("SetTexture"), 3);
  EXPECT_EQ(b.stage, 2);
}

TEST_F(StateCache, RestoresSendEverythingWithoutComparing) {
  CDirectX9::SafeRestoreRenderState();
  CDirectX9::SafeRestoreTextureStageState();
  CDirectX9::SafeRestoreSamplerState();
  CDirectX9::SafeRestoreTransform();
  CDirectX9::SafeRestoreMaterial();
  CDirectX9::SafeRestoreTexture();
  // Restores send every listed entry without comparing, so the counts equal what InitSafeSetState
  // read, plus one material and 8 texture stages.
  EXPECT_EQ(device_.Count("SetRenderState"), 103);
  EXPECT_EQ(device_.Count("SetTextureStageState"), 8 * 18);
  EXPECT_EQ(device_.Count("SetSamplerState"), 16 * 13);
  EXPECT_EQ(device_.Count("SetTransform"), 14);
  EXPECT_EQ(device_.Count("SetMaterial"), 1);
  EXPECT_EQ(device_.Count("SetTexture"), 8);
}

}  // namespace
