// Prints the cost of the Direct3D layer per frame: an empty frame (clear and present), one lit,
// indexed 37,262-triangle strip over a 137 × 137 grid (the snow field's size), a few hundred
// small textured pre-transformed quads each with its own state changes (HUD, particles, text),
// ten full-screen blended quads (fill rate), and the strip and the small quads together. Each
// case is also drawn by plain OpenGL (raw_baseline.h) in the same run, in alternating rounds so
// that other load on the machine falls on both alike, and the ratio of the medians is printed:
// of wall time, and of processor time (all threads), which other load disturbs less.
// Usage: device_bench [frames [case]] (default 200 frames, every case); a case name alone (for
// a profiler) runs only that case. Runs in hidden windows; use Xvfb when headless.
#include <SDL.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include <d3d9.h>

#include <epoxy/gl.h>

#include "compat/win32/sdl_bridge.h"
#include "tests/bench/raw_baseline.h"

namespace {

using SnowVertex = bench::LitVertex;
using QuadVertex = bench::ScreenVertex;

constexpr int kGrid = 137;
constexpr int kQuads = 300;
constexpr int kFills = 10;

D3DMATRIX Identity() {
  D3DMATRIX m{};
  m._11 = m._22 = m._33 = m._44 = 1;
  return m;
}

D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b) {
  D3DMATRIX r{};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      for (int k = 0; k < 4; ++k) r.m[i][j] += a.m[i][k] * b.m[k][j];
  return r;
}

double ProcessCpuMilliseconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// The quads' corners as a triangle strip.
void QuadAt(float x, float y, float w, float h, D3DCOLOR c, float uMax, float vMax, QuadVertex (&v)[4]) {
  v[0] = {x, y, 0, 1, c, 0, 0};
  v[1] = {x + w, y, 0, 1, c, uMax, 0};
  v[2] = {x, y + h, 0, 1, c, 0, vMax};
  v[3] = {x + w, y + h, 0, 1, c, uMax, vMax};
}

}  // namespace

int main(int argc, char** argv) {
  int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "no video: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window = SDL_CreateWindow("bench", 0, 0, 640, 480, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
  D3DPRESENT_PARAMETERS pp{};
  pp.BackBufferWidth = 640;
  pp.BackBufferHeight = 480;
  pp.BackBufferFormat = D3DFMT_X8R8G8B8;
  pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
  pp.hDeviceWindow = compat::WrapSdlWindow(window);
  pp.Windowed = TRUE;
  pp.EnableAutoDepthStencil = TRUE;
  pp.AutoDepthStencilFormat = D3DFMT_D24S8;
  pp.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
  IDirect3DDevice9* device = nullptr;
  if (!d3d || FAILED(d3d->CreateDevice(0, D3DDEVTYPE_HAL, pp.hDeviceWindow, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp,
                                       &device))) {
    std::fprintf(stderr, "no device\n");
    return 1;
  }

  // The grid and its snake-ordered strip: 136 rows of 274 indices, the turns degenerate.
  std::vector<SnowVertex> grid;
  for (int r = 0; r < kGrid; ++r)
    for (int c = 0; c < kGrid; ++c)
      grid.push_back({(c - 68) * 0.15f, std::sin(c * 0.3f) * 0.2f, (r - 68) * 0.15f, 0, 0.25f, 0, 0xFFE0E0FF});
  std::vector<WORD> strip;
  for (int r = 0; r < kGrid - 1; ++r)
    for (int k = 0; k < kGrid; ++k) {
      int c = r % 2 == 0 ? k : kGrid - 1 - k;
      strip.push_back(static_cast<WORD>(r * kGrid + c));
      strip.push_back(static_cast<WORD>((r + 1) * kGrid + c));
    }
  const UINT triangles = static_cast<UINT>(strip.size() - 2);

  bench::RawScene scene;
  IDirect3DTexture9* texture = nullptr;
  device->CreateTexture(64, 64, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr);
  for (UINT l = 0; l < texture->GetLevelCount(); ++l) {
    D3DLOCKED_RECT lr{};
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(l, &desc);
    texture->LockRect(l, &lr, nullptr, 0);
    scene.texels.emplace_back();
    for (UINT i = 0; i < desc.Width * desc.Height; ++i) {
      static_cast<DWORD*>(lr.pBits)[i] = 0x80FFFFFF ^ (i * 2654435761u);
      scene.texels.back().push_back(0x80FFFFFF ^ (i * 2654435761u));
    }
    texture->UnlockRect(l);
  }

  D3DMATRIX world = Identity(), view = Identity(), proj{};
  view._42 = -2;
  view._43 = 12;
  float ys = 1.0f / std::tan(0.3927f), q = 500.0f / 499.5f;
  proj._11 = ys * 0.75f;
  proj._22 = ys;
  proj._33 = q;
  proj._34 = 1;
  proj._43 = -0.5f * q;
  D3DMATRIX wvp = Multiply(Multiply(world, view), proj);
  scene.worldViewProj = &wvp._11;
  const float lightLength = std::sqrt(3.0f);
  for (int i = 0; i < 3; ++i) {
    scene.lightDir[i] = (i == 1 ? -1.0f : 1.0f) / lightLength;
    scene.lightDiffuse[i] = 1.0f;
    scene.ambient[i] = 0x44 / 255.0f;
  }
  device->SetTransform(D3DTS_WORLD, &world);
  device->SetTransform(D3DTS_VIEW, &view);
  device->SetTransform(D3DTS_PROJECTION, &proj);
  D3DMATERIAL9 material{{1, 1, 1, 1}, {1, 1, 1, 1}, {}, {}, 1};
  device->SetMaterial(&material);
  D3DLIGHT9 light{};
  light.Type = D3DLIGHT_DIRECTIONAL;
  light.Diffuse = {1, 1, 1, 0};
  light.Direction = {1, -1, 1};
  device->SetLight(0, &light);
  device->LightEnable(0, TRUE);
  device->SetRenderState(D3DRS_AMBIENT, 0x44444444);
  device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
  device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_NOTEQUAL);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);

  auto drawStrip = [&] {
    device->SetTexture(0, nullptr);
    device->SetRenderState(D3DRS_LIGHTING, TRUE);
    device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE);
    device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLESTRIP, 0, kGrid * kGrid, triangles, strip.data(), D3DFMT_INDEX16,
                                   grid.data(), sizeof(SnowVertex));
  };
  auto drawQuads = [&](int frame) {
    device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    for (int i = 0; i < kQuads; ++i) {
      QuadVertex v[4];
      QuadAt(static_cast<float>((i * 37 + frame) % 620), static_cast<float>((i * 53) % 460), 16, 16, 0xFFFFFFFF, 1, 1,
             v);
      // Alternate textured, blended quads with untextured additive ones, as effects do.
      device->SetTexture(0, i % 2 ? texture : nullptr);
      device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
      device->SetRenderState(D3DRS_SRCBLEND, i % 2 ? D3DBLEND_SRCALPHA : D3DBLEND_ONE);
      device->SetRenderState(D3DRS_DESTBLEND, i % 2 ? D3DBLEND_INVSRCALPHA : D3DBLEND_ONE);
      device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(QuadVertex));
    }
  };

  // Full-screen textured, blended quads: the fades, veils and backdrops that cost fill rate.
  auto drawFill = [&] {
    device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    device->SetTexture(0, texture);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    QuadVertex v[4];
    QuadAt(0, 0, 640, 480, 0x40FFFFFF, 4, 3, v);
    for (int i = 0; i < kFills; ++i) device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(QuadVertex));
  };

  // The same frames in plain OpenGL.
  SDL_Window* deviceWindow = SDL_GL_GetCurrentWindow();
  SDL_GLContext deviceContext = SDL_GL_GetCurrentContext();
  bench::RawBaseline raw;
  if (!raw.Init(scene)) {
    std::fprintf(stderr, "no context for the plain OpenGL baseline: %s\n", SDL_GetError());
    return 1;
  }
  auto rawStrip = [&] { raw.DrawStrip(grid, strip); };
  auto rawQuads = [&](int frame) {
    for (int i = 0; i < kQuads; ++i) {
      QuadVertex v[4];
      QuadAt(static_cast<float>((i * 37 + frame) % 620), static_cast<float>((i * 53) % 460), 16, 16, 0xFFFFFFFF, 1, 1,
             v);
      raw.DrawQuad(v, i % 2 != 0);
    }
  };
  auto rawFill = [&] {
    raw.SetFillState();
    QuadVertex v[4];
    QuadAt(0, 0, 640, 480, 0x40FFFFFF, 4, 3, v);
    for (int i = 0; i < kFills; ++i) raw.DrawFill(v);
  };

  struct Run {
    const char* name;
    bool strip, quads, fill;
  };
  auto deviceFrames = [&](const Run& run, int count, int first) {
    SDL_GL_MakeCurrent(deviceWindow, deviceContext);
    for (int f = first; f < first + count; ++f) {
      device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
      device->BeginScene();
      if (run.strip) drawStrip();
      if (run.quads) drawQuads(f);
      if (run.fill) drawFill();
      device->EndScene();
      device->Present(nullptr, nullptr, nullptr, nullptr);
    }
    // Both sides wait for their drawing to finish the same way.
    glFinish();
  };
  auto rawFrames = [&](const Run& run, int count, int first) {
    raw.MakeCurrent();
    for (int f = first; f < first + count; ++f) {
      raw.BeginFrame();
      if (run.strip) rawStrip();
      if (run.quads) rawQuads(f);
      if (run.fill) rawFill();
      raw.EndFrame();
    }
    glFinish();
  };
  struct Cost {
    double wall, cpu;  // ms a frame
  };
  auto measure = [](const std::function<void()>& frames, int count) {
    const double cpu = ProcessCpuMilliseconds();
    auto start = std::chrono::steady_clock::now();
    frames();
    return Cost{std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / count,
                (ProcessCpuMilliseconds() - cpu) / count};
  };

  constexpr int kRounds = 10;
  const int perRound = std::max(1, frames / kRounds);
  std::printf("device_bench: %d frames at 640x480 in %d rounds; strip %u triangles over %d vertices; %d quads; "
              "%d full-screen quads\n",
              perRound * kRounds, kRounds, triangles, kGrid * kGrid, kQuads, kFills);
  std::printf("  %-12s %10s %10s %7s   %10s %10s %7s\n", "case", "device ms", "OpenGL ms", "ratio", "device cpu",
              "OpenGL cpu", "ratio");
  const char* only = argc > 2 ? argv[2] : nullptr;
  for (Run run : {Run{"empty", false, false, false}, Run{"strip", true, false, false}, Run{"quads", false, true, false},
                  Run{"fill", false, false, true}, Run{"strip+quads", true, true, false}}) {
    if (only && std::strcmp(only, run.name) != 0) continue;
    // A round of each first, unmeasured, so that neither side pays for first-use work.
    deviceFrames(run, 1, 0);
    rawFrames(run, 1, 0);
    std::vector<double> deviceMs, rawMs, deviceCpu, rawCpu;
    for (int r = 0; r < kRounds; ++r) {
      const Cost d = measure([&] { deviceFrames(run, perRound, r * perRound); }, perRound);
      const Cost g = measure([&] { rawFrames(run, perRound, r * perRound); }, perRound);
      deviceMs.push_back(d.wall);
      deviceCpu.push_back(d.cpu);
      rawMs.push_back(g.wall);
      rawCpu.push_back(g.cpu);
    }
    const double d = Median(deviceMs), g = Median(rawMs), dc = Median(deviceCpu), gc = Median(rawCpu);
    std::printf("  %-12s %10.3f %10.3f %7.2f   %10.3f %10.3f %7.2f\n", run.name, d, g, g > 0 ? d / g : 0.0, dc, gc,
                gc > 0 ? dc / gc : 0.0);
  }
  SDL_GL_MakeCurrent(deviceWindow, deviceContext);
  device->SetTexture(0, nullptr);
  texture->Release();
  device->Release();
  d3d->Release();
  compat::ForgetSdlWindow(pp.hDeviceWindow);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
