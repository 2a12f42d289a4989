// Program and pipeline keys: states that draw alike share a program key, states that draw
// differently do not, and packed keys read back. And the device warms up its state table.
#include <gtest/gtest.h>

#include "compat/d3d9/device_fixture.h"
#include "compat/d3d9/pipeline_key.h"
#include "compat/d3d9/program_key.h"
#include "compat/d3d9/state_table.h"
#include "compat/d3d9/test_hooks.h"

using compat::ChooseProgram;
using compat::FixedFunctionState;
using compat::PackProgramKey;
using compat::ProgramChoices;

namespace {

// A screen quad's state as the game leaves it: colour and texture coordinates, a bound texture,
// texture times diffuse for colour and alpha, the alpha test against 0.
FixedFunctionState ScreenQuad() {
  FixedFunctionState s;
  s.pretransformed = true;
  s.hasDiffuse = s.hasTexCoord = true;
  // Lighting stays on although the vertices are pre-transformed, so the first equal-key case can
  // show that turning it off changes nothing.
  s.lighting = true;
  s.textureBound = true;
  s.colorOp = D3DTOP_MODULATE;
  s.colorArg1 = D3DTA_TEXTURE;
  s.colorArg2 = D3DTA_DIFFUSE;
  s.alphaOp = D3DTOP_MODULATE;
  s.alphaArg1 = D3DTA_TEXTURE;
  // On the first stage the current colour is the diffuse colour, as the equal-key case on
  // colorArg2 relies on, so alpha is texture times diffuse alpha.
  s.alphaArg2 = D3DTA_CURRENT;
  s.alphaTest = true;
  s.alphaFunc = D3DCMP_NOTEQUAL;
  return s;
}

// A lit mesh: normals, one directional light.
FixedFunctionState LitMesh() {
  // Built on the screen quad so the texture stage and alpha test stay the same, and only the
  // vertex format and lighting differ.
  FixedFunctionState s = ScreenQuad();
  s.pretransformed = false;
  s.hasNormal = true;
  s.hasDiffuse = false;
  s.lights = 1;
  s.directional = 1;
  return s;
}

// Each case pairs a state with a changed copy of it, and both must pack to the same program key.
TEST(ProgramKey, StatesThatDrawAlikeShareAKey) {
  struct Case {
    const char* what;
    FixedFunctionState a, b;
  };
  std::vector<Case> cases;
  // The copy is taken before the change is applied, so a pair differs only by what the lambda
  // sets.
  auto add = [&](const char* what, FixedFunctionState a, auto change) {
    FixedFunctionState b = a;
    change(b);
    cases.push_back({what, a, b});
  };
  add("lighting means nothing to pre-transformed vertices", ScreenQuad(), [](auto& s) { s.lighting = false; });
  add("nor do lights", ScreenQuad(), [](auto& s) { s.lights = 3; });
  add("current is the diffuse colour on the first stage", ScreenQuad(), [](auto& s) { s.colorArg2 = D3DTA_CURRENT; });
  // Both states select the texture's alpha: the base through argument 1, the changed one through
  // argument 2 with the arguments swapped.
  FixedFunctionState select = ScreenQuad();
  select.alphaOp = D3DTOP_SELECTARG1;
  add("selecting the second argument is selecting the first", select, [](auto& s) {
    s.alphaOp = D3DTOP_SELECTARG2;
    s.alphaArg1 = D3DTA_DIFFUSE;
    s.alphaArg2 = D3DTA_TEXTURE;
  });
  // Shared by the next two cases, so each compares against a state that has no texture bound but
  // otherwise matches the screen quad.
  FixedFunctionState untextured = ScreenQuad();
  untextured.textureBound = false;
  add("without a texture, coordinates are not read", untextured, [](auto& s) { s.hasTexCoord = false; });
  add("modulating by a missing texture keeps the colour", untextured, [](auto& s) {
    s.colorOp = D3DTOP_SELECTARG1;
    s.colorArg1 = D3DTA_DIFFUSE;
    s.alphaOp = D3DTOP_DISABLE;
  });
  // With the colour operation disabled, the stage's alpha operation must not reach the key.
  FixedFunctionState disabled = ScreenQuad();
  disabled.colorOp = D3DTOP_DISABLE;
  add("a disabled stage ignores its alpha operation", disabled, [](auto& s) { s.alphaOp = D3DTOP_ADD; });
  FixedFunctionState noTest = ScreenQuad();
  noTest.alphaTest = false;
  add("the always-passing alpha test is no test", noTest, [](auto& s) {
    s.alphaTest = true;
    s.alphaFunc = D3DCMP_ALWAYS;
  });
  // Only fog is switched on; the table mode keeps whatever value the struct starts with.
  add("fog without a table mode is no fog", ScreenQuad(), [](auto& s) { s.fog = true; });
  // Vertex colour is present but colorVertex is off, so the material does not come from it and the
  // key must not change.
  add("a colour a lit vertex does not take as material", LitMesh(), [](auto& s) {
    s.hasDiffuse = true;
    s.colorVertex = false;
  });
  // Packed keys are compared rather than ChooseProgram results, so both the choosing and the
  // packing must fold these cases together; the case text names any failure.
  for (const Case& c : cases)
    EXPECT_EQ(PackProgramKey(ChooseProgram(c.a)), PackProgramKey(ChooseProgram(c.b))) << c.what;
}

// The base plus its 16 single changes make 17 states, and all 136 pairs must pack to different
// keys.
TEST(ProgramKey, StatesThatDrawDifferentlyDoNot) {
  const FixedFunctionState base = LitMesh();
  std::vector<FixedFunctionState> states = {base};
  auto add = [&](auto change) {
    FixedFunctionState s = base;
    change(s);
    states.push_back(s);
  };
  add([](auto& s) { s.pretransformed = true; });
  add([](auto& s) { s.lighting = false; });
  add([](auto& s) { s.hasNormal = false; });
  // The base has one light, which is directional, so only the light count changes here.
  add([](auto& s) { s.lights = 2; s.directional = 1; });
  add([](auto& s) { s.directional = 0; });
  add([](auto& s) { s.hasDiffuse = true; });  // supplies the diffuse material
  // Differs from the line above only in taking the ambient material from vertex colour 1 as well.
  add([](auto& s) { s.hasDiffuse = true; s.ambientSource = D3DMCS_COLOR1; });
  add([](auto& s) { s.textureBound = false; });
  add([](auto& s) { s.hasTexCoord = false; });
  add([](auto& s) { s.colorOp = D3DTOP_MODULATE2X; });
  // Argument modifiers are part of the key: complement and alpha replicate each differ from the
  // bare texture and from each other.
  add([](auto& s) { s.colorArg1 = D3DTA_TEXTURE | D3DTA_COMPLEMENT; });
  add([](auto& s) { s.colorArg1 = D3DTA_TEXTURE | D3DTA_ALPHAREPLICATE; });
  add([](auto& s) { s.alphaArg1 = D3DTA_TFACTOR; });
  add([](auto& s) { s.alphaFunc = D3DCMP_GREATER; });
  // The two table modes must differ from each other as well as from the fogless base.
  add([](auto& s) { s.fog = true; s.fogTableMode = D3DFOG_LINEAR; });
  add([](auto& s) { s.fog = true; s.fogTableMode = D3DFOG_EXP; });
  // j starts after i so each pair is checked once; index 0 is the base and index k is the k-th
  // change.
  for (std::size_t i = 0; i < states.size(); ++i)
    for (std::size_t j = i + 1; j < states.size(); ++j)
      EXPECT_NE(PackProgramKey(ChooseProgram(states[i])), PackProgramKey(ChooseProgram(states[j]))) << i << " " << j;
}

TEST(ProgramKey, PackedKeysReadBackAndForeignOnesAreRefused) {
  FixedFunctionState fog = LitMesh();
  fog.fog = true;
  fog.fogTableMode = D3DFOG_LINEAR;
  // Three lights with five directional ones; the round trip compares ChooseProgram's output, so
  // whatever it makes of this must read back unchanged.
  fog.lights = 3;
  fog.directional = 5;
  fog.hasDiffuse = true;
  fog.emissiveSource = D3DMCS_COLOR1;
  for (const FixedFunctionState& s : {ScreenQuad(), LitMesh(), fog}) {
    const ProgramChoices c = ChooseProgram(s);
    ProgramChoices back;
    ASSERT_TRUE(compat::UnpackProgramKey(PackProgramKey(c), &back));
    EXPECT_TRUE(back == c);
  }
  ProgramChoices ignored;
  const compat::ProgramKey key = PackProgramKey(ChooseProgram(ScreenQuad()));
  // A zero key is refused.
  EXPECT_FALSE(compat::UnpackProgramKey(0, &ignored));
  // The message treats bit 56 as part of the layout field, so flipping it gives a key of another
  // layout.
  EXPECT_FALSE(compat::UnpackProgramKey(key ^ (1ull << 56), &ignored)) << "another layout";
  EXPECT_FALSE(compat::UnpackProgramKey(key | (1ull << 50), &ignored)) << "a bit outside the fields";
  // Taking bit 3 as lighting, as the message does, a screen-quad key with it set describes lit
  // pre-transformed vertices, which the unpacker rejects.
  EXPECT_FALSE(compat::UnpackProgramKey(key | (1ull << 3), &ignored)) << "lit pre-transformed vertices";
}

// The device builds the programs of its state table and draws each of its states once when it
// is made, with the very state recorded; what the table lacks is built on first use.
TEST(ProgramKey, TheDeviceWarmsUpItsStateTableWhenItIsMade) {
  testing_device::Device d(16, 16);
  ASSERT_TRUE(d.get());
  compat::DeviceProgramStats stats;
  ASSERT_TRUE(compat::GetProgramStats(d.get(), &stats));
  EXPECT_EQ(stats.failed, 0);
  // Every known program is built at construction and none afterwards.
  EXPECT_EQ(stats.builtAtStart, stats.known);
  EXPECT_EQ(stats.builtLater, 0);
  // One warm-up draw per known draw state; warmedExactly equal to warmed means each of those draws
  // used the recorded state.
  EXPECT_EQ(stats.warmed, static_cast<int>(compat::KnownDrawStates().size()));
  EXPECT_EQ(stats.warmedExactly, stats.warmed);
  EXPECT_EQ(stats.newDrawStates, 0);
  // The warm-up leaves the default state behind.
  DWORD v = 0;
  d->GetRenderState(D3DRS_ALPHABLENDENABLE, &v);
  EXPECT_EQ(v, 0u);
  // Exp2 fog with ADDSIGNED2X is a combination the test expects the table to lack, so the Rect
  // draw must build exactly one program and record one new draw state.
  d->SetRenderState(D3DRS_FOGENABLE, TRUE);
  d->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_EXP2);
  d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_ADDSIGNED2X);
  d.Rect(0, 0, 16, 16, 0xFF808080);
  ASSERT_TRUE(compat::GetProgramStats(d.get(), &stats));
  EXPECT_EQ(stats.builtLater, 1);
  EXPECT_EQ(stats.newDrawStates, 1);
  EXPECT_EQ(stats.failed, 0);
}

TEST(PipelineKey, PackedStatesReadBack) {
  compat::PipelineState s;
  s.fvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
  s.blend = true;
  s.srcBlend = D3DBLEND_INVDESTCOLOR;
  s.destBlend = D3DBLEND_INVSRCCOLOR;
  s.blendOp = D3DBLENDOP_ADD;
  s.depthTest = true;
  s.depthFunc = D3DCMP_LESSEQUAL;
  s.stencil = true;
  s.stencilFunc = D3DCMP_ALWAYS;
  s.stencilFail = s.stencilZFail = D3DSTENCILOP_KEEP;
  s.stencilPass = D3DSTENCILOP_DECR;
  s.colorMask = 7;
  s.fillMode = D3DFILL_WIREFRAME;
  s.sampled = true;
  s.textureOpaque = true;
  s.minFilter = s.magFilter = s.mipFilter = D3DTEXF_LINEAR;
  s.addressU = D3DTADDRESS_WRAP;
  s.addressV = D3DTADDRESS_CLAMP;
  s.depthFormat = 2;
  // Zeroed so the key has a defined value before PackPipelineKey writes it.
  compat::PipelineKey key = 0;
  ASSERT_TRUE(compat::PackPipelineKey(s, &key));
  compat::PipelineState back;
  ASSERT_TRUE(compat::UnpackPipelineKey(key, &back));
  EXPECT_TRUE(back == s);
  // A second set of texture coordinates is not kept: such a state is not recorded.
  s.fvf = D3DFVF_XYZ | D3DFVF_TEX2;
  EXPECT_FALSE(compat::PackPipelineKey(s, &key));
}

}  // namespace
