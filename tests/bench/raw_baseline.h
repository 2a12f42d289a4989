// Plain OpenGL drawing the same content as the device benchmark's cases, as a program written
// for OpenGL would: its own window and context, straight into the window's frame buffer, one
// small program per kind of draw, the caller's vertex arrays read during each draw as the
// device reads them. It is the yardstick for what the Direct3D layer costs on top.
#pragma once

#include <SDL.h>
#include <epoxy/gl.h>

#include <cstdint>
#include <vector>

namespace bench {

struct LitVertex {
  float x, y, z, nx, ny, nz;
  std::uint32_t colour;  // B, G, R, A in memory
};

struct ScreenVertex {
  float x, y, z, rhw;
  std::uint32_t colour;
  float u, v;
};

// The same scene as the device draws: the camera and light, the texture's texels per level.
struct RawScene {
  int width = 640, height = 480;
  const float* worldViewProj = nullptr;  // row-vector matrix, 16 floats
  float lightDir[3];                     // unit, pointing from the light
  float lightDiffuse[3];
  float ambient[3];
  std::vector<std::vector<std::uint32_t>> texels;  // A8R8G8B8 levels, top row first
  int textureSize = 64;
};

class RawBaseline {
 public:
  // Makes a hidden window of its own with a context; false when that fails. Leaves the
  // caller's context current.
  bool Init(const RawScene& scene);
  ~RawBaseline();

  void MakeCurrent();
  void BeginFrame();  // clears colour and depth
  void DrawStrip(const std::vector<LitVertex>& vertices, const std::vector<std::uint16_t>& indices);
  // `textured` chooses the texture and blend of the device case's quad: textured quads blend by
  // source alpha, untextured ones add.
  void DrawQuad(const ScreenVertex (&v)[4], bool textured);
  void SetFillState();
  void DrawFill(const ScreenVertex (&v)[4]);
  void EndFrame();  // swaps

 private:
  SDL_Window* m_Window = nullptr;
  SDL_GLContext m_Context = nullptr;
  RawScene m_Scene;
  GLuint m_Lit = 0, m_Textured = 0, m_Plain = 0, m_Texture = 0;
  GLuint m_Current = 0;
};

}  // namespace bench
