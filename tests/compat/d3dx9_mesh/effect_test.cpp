// Effects: the file format, handles and parameters, passes routing mesh draws, and drawing with
// the pass's shaders on the real device (under Xvfb).
#include "support/temp_path.h"
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

#include "compat/d3d9/device_fixture.h"
#include "compat/d3dx9_mesh/fake_device.h"

namespace {

// The stream is a temporary, so the file is flushed and closed at the end of this statement,
// before the path goes back to a loader that reads it.
std::string WriteEffect(const std::string& name, const std::string& text) {
  std::string path = TestTempPath(name);
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// The fragment shader samples g_Texture at one fixed point, so every pixel a pass draws takes that
// one texel's colour. A test can then check a single texture colour without depending on texture
// coordinates.
const char* kSolid = R"(# one technique, one pass
parameter matrix g_mWorldViewProjection
parameter matrix g_mWorldView
parameter texture g_Texture
technique RenderScene
pass P0
vertex {{
void main() {
  gl_Position = ToDeviceClip(g_mWorldViewProjection * vec4(aPosition.xyz, 1.0));
}
}}
fragment {{
void main() { fragColor = vec4(texture(g_Texture, vec2(0.5, 0.5)).rgb, 1.0); }
}}
)";

// A FakeDevice needs no OpenGL, so this test checks only bookkeeping: name lookups, parameter
// kinds, pass bounds, where draws go and device reference counts.
TEST(Effect, HandlesParametersAndPassRouting) {
  FakeDevice device;
  ID3DXEffect* effect = nullptr;
  ID3DXBuffer* errors = nullptr;
  ASSERT_EQ(D3DXCreateEffectFromFileA(&device, WriteEffect("solid.fx", kSolid).c_str(), nullptr, nullptr, 5, nullptr,
                                      &effect, &errors),
            D3D_OK);
  // On success the error buffer is left null rather than set to an empty buffer.
  EXPECT_EQ(errors, nullptr);
  D3DXHANDLE technique = effect->GetTechniqueByName("RenderScene");
  ASSERT_NE(technique, nullptr);
  EXPECT_EQ(effect->GetTechniqueByName("Other"), nullptr);
  D3DXHANDLE wvp = effect->GetParameterByName(nullptr, "g_mWorldViewProjection");
  D3DXHANDLE tex = effect->GetParameterByName(nullptr, "g_Texture");
  ASSERT_NE(wvp, nullptr);
  ASSERT_NE(tex, nullptr);
  EXPECT_EQ(effect->GetParameterByName(nullptr, "g_Missing"), nullptr);
  EXPECT_EQ(effect->SetTechnique(technique), D3D_OK);
  D3DXMATRIX m, back;
  D3DXMatrixTranslation(&m, 1, 2, 3);
  EXPECT_EQ(effect->SetMatrix(wvp, &m), D3D_OK);
  EXPECT_EQ(effect->GetMatrix("g_mWorldViewProjection", &back), D3D_OK);  // names work as handles
  EXPECT_EQ(back, m);
  // Setting a matrix through a texture parameter's handle is refused, so each parameter keeps its
  // declared kind.
  EXPECT_EQ(effect->SetMatrix(tex, &m), D3DERR_INVALIDCALL);
  EXPECT_EQ(effect->Pass(0), D3DERR_INVALIDCALL);  // before Begin

  ID3DXMesh* mesh = nullptr;
  ASSERT_EQ(D3DXCreateMeshFVF(1, 3, 0, D3DFVF_XYZ, &device, &mesh), D3D_OK);
  UINT passes = 0;
  EXPECT_EQ(effect->Begin(&passes, 0), D3D_OK);
  EXPECT_EQ(passes, 1u);
  // Begin reported one pass, so only index 0 is valid.
  EXPECT_EQ(effect->Pass(1), D3DERR_INVALIDCALL);
  EXPECT_EQ(effect->Pass(0), D3D_OK);
  mesh->DrawSubset(0);  // drawn by the device: no OpenGL here
  // The FakeDevice records each draw call it receives in draws.
  EXPECT_EQ(device.draws.size(), 1u);
  EXPECT_EQ(effect->End(), D3D_OK);
  // After End, mesh draws still go straight to the device, so the count reaches two.
  mesh->DrawSubset(0);
  EXPECT_EQ(device.draws.size(), 2u);
  mesh->Release();
  effect->Release();
  // Once the mesh and the effect are released, the device count returns to 1. Both let go of every
  // device reference they took.
  EXPECT_EQ(device.refs, 1u);
}

// One technique of one pass (on line 2) whose vertex block is `vertex`.
std::string OnePass(const std::string& vertex) {
  return "technique T\npass P\nvertex {{\n" + vertex + "\n}}\nfragment {{\nvoid main() {}\n}}\n";
}

// Macros that expand each other, as the shader compiler would expand them.
struct MacroFiles {
  // Each field is a vertex block that must be refused, either for the size of its expansion or for
  // its nesting depth.
  std::string doubling, nestedCalls, pastes, deepCalls, longChain, hiddenUndef;
  MacroFiles() {
    // A0 is two tokens and each A(i) is two copies of A(i-1), so A40 would expand to 2^41 copies
    // of x.
    doubling = "#define A0 x x\n";
    for (int i = 1; i <= 40; ++i)
      doubling += "#define A" + std::to_string(i) + " A" + std::to_string(i - 1) + " A" + std::to_string(i - 1) + "\n";
    doubling += "A40\n";
    // Thirty nested calls of F, which doubles its argument, would give 2^30 copies of a.
    nestedCalls = "#define F(x) x x\n" + std::string(30 * 2, ' ');
    for (int i = 0; i < 30; ++i) nestedCalls += "F(";
    nestedCalls += "a" + std::string(30, ')');
    // D expands its argument before C pastes it to itself, so the length doubles at each level.
    // Forty levels would make one token of 2^40 characters.
    pastes = "#define C(a) a##a\n#define D(a) C(a)\n";
    for (int i = 0; i < 40; ++i) pastes += "D(";
    pastes += "x" + std::string(40, ')');
    // Identity calls produce almost nothing, but 100 nested levels pass the depth limit of 64.
    deepCalls = "#define I(x) x\n";
    for (int i = 0; i < 100; ++i) deepCalls += "I(";
    deepCalls += "a" + std::string(100, ')');
    // Each B(i) names B(i+1), so B0 rescans through 100 macros in a row, again deeper than 64.
    for (int i = 0; i < 100; ++i) longChain += "#define B" + std::to_string(i) + " B" + std::to_string(i + 1) + "\n";
    longChain += "B0\n";
    // Taken out only in a block the compiler skips: it stays defined there.
    hiddenUndef = doubling.substr(0, doubling.find("A40\n")) + "#if 0\n#undef A40\n#endif\nA40\n";
  }
};

// Each case is a file that must fail, with an error buffer naming both the file path and a message
// prefixed by its line.
TEST(Effect, MalformedFilesReportFileAndLine) {
  FakeDevice device;
  std::string manyParameters;
  for (int i = 0; i <= 256; ++i) manyParameters += "parameter matrix m" + std::to_string(i) + "\n";
  std::string manyPasses = "technique T\n";
  for (int i = 0; i <= 32; ++i) manyPasses += "pass P\nvertex {{\nvoid main() {}\n}}\nfragment {{\nvoid main() {}\n}}\n";
  const MacroFiles macros;
  struct Case {
    std::string text;
    // This is a substring of the expected error. In the last case the first "void main() {}" of
    // OnePass("") is the fragment block's, because the vertex block is empty. That is why the
    // unclosed call is reported in the fragment block.
    const char* line;
  } cases[] = {
      {manyParameters, "(257): more than 256 parameters"},
      {"technique T\n", "(1): technique T has no pass"},
      {"parameter float x\n", "(1): parameter kind"},
      {"technique T\npass\nvertex {{\nvoid main() {}\n", "(3): shader block not closed"},
      {"technique T\npass\nvertex {{\n}}\n", "(2): pass needs a vertex and a fragment"},
      {"technique T\nparameter matrix m\n", "(2): parameters must come before"},
      {"bogus\n", "(1): unknown directive"},
      {"", "no technique"},
      {manyPasses, "(226): more than 32 passes"},
      {"parameter matrix " + std::string(256, 'm') + "\n", "(1): parameter name longer than 255"},
      {OnePass(macros.doubling), "(2): vertex block: shader macros expand to more than"},
      {OnePass(macros.nestedCalls), "(2): vertex block: shader macros expand to more than"},
      {OnePass(macros.pastes), "(2): vertex block: shader macros"},
      {OnePass(macros.deepCalls), "(2): vertex block: shader macros nest deeper than 64"},
      {OnePass(macros.longChain), "(2): vertex block: shader macros nest deeper than 64"},
      {OnePass(macros.hiddenUndef), "(2): vertex block: shader macros expand to more than"},
      {OnePass("#define F(a, b) a b\nF(x)\n"), "(2): vertex block: macro F called with the wrong number"},
      {OnePass("#define F(a) a\nF(x\n"), "(2): vertex block: macro call without its closing"},
      {std::string(OnePass("")).replace(std::string(OnePass("")).find("void main() {}"), 14,
                                        "#define F(a) a\nF(x"),
       "(2): fragment block: macro call without its closing"},
  };
  for (const Case& c : cases) {
    std::string path = WriteEffect("bad.fx", c.text);
    ID3DXEffect* effect = nullptr;
    ID3DXBuffer* errors = nullptr;
    EXPECT_TRUE(FAILED(D3DXCreateEffectFromFileA(&device, path.c_str(), nullptr, nullptr, 5, nullptr, &effect, &errors)));
    EXPECT_EQ(effect, nullptr);
    // Even a file that fails to parse must come back with an error buffer.
    ASSERT_NE(errors, nullptr) << c.text;
    // The buffer is read as a zero-terminated string.
    std::string text = static_cast<const char*>(errors->GetBufferPointer());
    EXPECT_NE(text.find(path), std::string::npos) << text;
    EXPECT_NE(text.find(c.line), std::string::npos) << text;
    errors->Release();
  }
  ID3DXEffect* effect = nullptr;
  // A missing file fails even when no error buffer is requested.
  EXPECT_TRUE(FAILED(D3DXCreateEffectFromFileA(&device, "no/such.fx", nullptr, nullptr, 5, nullptr, &effect, nullptr)));
  // Failed loads leave no reference on the device.
  EXPECT_EQ(device.refs, 1u);
}

TEST(Effect, KeepsMacrosThatExpandWithinBounds) {
  FakeDevice device;
  // Ordinary use: constants, a function-like macro calling another, pasting, a macro that names
  // itself, and definitions chosen by conditional blocks.
  const std::string text = OnePass(R"(#define SCALE 0.5
#define TWICE(x) (2.0 * (x))
#define QUAD(x) TWICE(TWICE(x))
#define NAME(a, b) a##b
#define gl_Position gl_Position
#ifdef GL_ES
#define TINT vec4(1.0)
#else
#define TINT vec4(0.5)
#endif
/* a comment with #define X inside */
void main() { vec4 NAME(po, s) = TINT * QUAD(SCALE); gl_Position = ToDeviceClip(pos); })");
  ID3DXEffect* effect = nullptr;
  ID3DXBuffer* errors = nullptr;
  // On failure, the error text is printed to show which macro was refused.
  EXPECT_EQ(D3DXCreateEffectFromFileA(&device, WriteEffect("macros.fx", text).c_str(), nullptr, nullptr, 5, nullptr,
                                      &effect, &errors),
            D3D_OK)
      << (errors ? static_cast<const char*>(errors->GetBufferPointer()) : "");
  if (effect) effect->Release();
  if (errors) errors->Release();
}

// A unit square in x and y at z = 0, clockwise as seen from -z.
ID3DXMesh* Square(IDirect3DDevice9* device) {
  // No 32-bit option is passed, so the indices are 16-bit and are written as WORDs below.
  ID3DXMesh* mesh = nullptr;
  D3DXCreateMeshFVF(2, 4, 0, D3DFVF_XYZ | D3DFVF_DIFFUSE, device, &mesh);
  // The layout follows D3DFVF_XYZ | D3DFVF_DIFFUSE: three floats, then the colour.
  struct V {
    float x, y, z;
    D3DCOLOR c;
  } v[4] = {{0, 0, 0, 0xFFFFFFFF}, {0, 1, 0, 0xFFFFFFFF}, {1, 1, 0, 0xFFFFFFFF}, {1, 0, 0, 0xFFFFFFFF}};
  void* p = nullptr;
  mesh->LockVertexBuffer(0, &p);
  std::memcpy(p, v, sizeof(v));
  mesh->UnlockVertexBuffer();
  WORD* idx = nullptr;
  mesh->LockIndexBuffer(0, reinterpret_cast<void**>(&idx));
  // Two triangles, 0-1-2 and 0-2-3, cover the unit square.
  const WORD i[] = {0, 1, 2, 0, 2, 3};
  std::memcpy(idx, i, sizeof(i));
  mesh->UnlockIndexBuffer();
  return mesh;
}

TEST(EffectOnDevice, PassShadersDrawAndMatricesReachTheNextDraw) {
  testing_device::Device device(64, 64);
  // Without an OpenGL context the test is skipped, not failed.
  if (!device.get()) GTEST_SKIP() << "no OpenGL device here";
  ID3DXEffect* effect = nullptr;
  ID3DXBuffer* errors = nullptr;
  HRESULT hr = D3DXCreateEffectFromFileA(device.get(), WriteEffect("solid.fx", kSolid).c_str(), nullptr, nullptr, 5,
                                         nullptr, &effect, &errors);
  ASSERT_EQ(hr, D3D_OK) << (errors ? static_cast<const char*>(errors->GetBufferPointer()) : "");
  // A blue texture for the fragment shader to sample.
  IDirect3DTexture9* blue = nullptr;
  // 0xFF0000FF is opaque blue in A8R8G8B8 order, and the X8 format ignores the top byte.
  ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &blue, nullptr), D3D_OK);
  D3DLOCKED_RECT lr{};
  blue->LockRect(0, &lr, nullptr, 0);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) reinterpret_cast<DWORD*>(static_cast<BYTE*>(lr.pBits) + y * lr.Pitch)[x] = 0xFF0000FF;
  blue->UnlockRect(0);
  effect->SetTexture("g_Texture", blue);

  ID3DXMesh* square = Square(device.get());
  // With lighting off, the fixed-pipeline draw after End shows the white vertex colours unchanged.
  // With culling off, the square's winding does not matter.
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  // The target is cleared to black, the colour expected where no square is drawn.
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  device->BeginScene();
  effect->SetTechnique(effect->GetTechniqueByName("RenderScene"));
  UINT passes = 0;
  effect->Begin(&passes, 0);
  effect->Pass(0);
  // Clip space: the square scaled to a quarter of the screen, first in the upper-left quarter,
  // then (the matrix set after Pass) in the lower-right one.
  D3DXMATRIX m;
  // Scaling by 0.5 and moving by (-0.75, 0.25) maps the unit square to clip x -0.75 to -0.25 and y
  // 0.25 to 0.75.
  D3DXMatrixScaling(&m, 0.5f, 0.5f, 1.0f);
  m._41 = -0.75f;
  m._42 = 0.25f;
  effect->SetMatrix("g_mWorldViewProjection", &m);
  square->DrawSubset(0);
  // The second draw uses a matrix set after Pass. Changes must reach the next draw without
  // beginning the pass again.
  m._41 = 0.25f;
  m._42 = -0.75f;
  effect->SetMatrix("g_mWorldViewProjection", &m);
  square->DrawSubset(0);
  effect->End();
  // Past End the fixed pipeline draws again: white vertex colours, centred square.
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  device->SetTransform(D3DTS_WORLD, &identity);
  device->SetTransform(D3DTS_VIEW, &identity);
  // Scaling by 0.25 and moving by -0.125 centres the square on the origin, covering clip -0.125 to
  // 0.125 around the middle pixel (32, 32).
  D3DXMatrixScaling(&m, 0.25f, 0.25f, 1.0f);
  m._41 = -0.125f;
  m._42 = -0.125f;
  device->SetTransform(D3DTS_PROJECTION, &m);
  // No texture is bound, so the fixed pipeline shows the white vertex colour.
  device->SetTexture(0, nullptr);
  square->DrawSubset(0);
  device->EndScene();

  auto px = device.Read();
  using testing_device::Rgb;
  EXPECT_TRUE(testing_device::Near(device.At(px, 12, 12), Rgb{0, 0, 255})) << device.At(px, 12, 12);
  EXPECT_TRUE(testing_device::Near(device.At(px, 52, 52), Rgb{0, 0, 255})) << device.At(px, 52, 52);
  // This pixel lies outside all three squares, so it keeps the black clear colour.
  EXPECT_TRUE(testing_device::Near(device.At(px, 52, 12), Rgb{0, 0, 0})) << device.At(px, 52, 12);
  EXPECT_TRUE(testing_device::Near(device.At(px, 32, 32), Rgb{255, 255, 255})) << device.At(px, 32, 32);
  square->Release();
  effect->Release();
  blue->Release();
}

}  // namespace

namespace {

// The effect file shipped in the source tree must compile on a real device and declare the
// technique and parameters the game looks up.
TEST(EffectOnDevice, TheGameEffectFileCompiles) {
  testing_device::Device device(16, 16);
  if (!device.get()) GTEST_SKIP() << "no OpenGL device here";
  ID3DXEffect* effect = nullptr;
  ID3DXBuffer* errors = nullptr;
  HRESULT hr = D3DXCreateEffectFromFileA(device.get(), BRISVANE_SOURCE_DIR "/data/stage/snow.fx", nullptr, nullptr, 5,
                                         nullptr, &effect, &errors);
  ASSERT_EQ(hr, D3D_OK) << (errors ? static_cast<const char*>(errors->GetBufferPointer()) : "");
  EXPECT_NE(effect->GetTechniqueByName("RenderScene"), nullptr);
  for (const char* name : {"g_mWorldViewProjection", "g_mWorldView", "g_Texture"})
    EXPECT_NE(effect->GetParameterByName(nullptr, name), nullptr) << name;
  effect->Release();
}

}  // namespace
