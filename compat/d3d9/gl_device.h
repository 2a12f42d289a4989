// The Direct3D 9 device over OpenGL (compatibility profile) in the SDL window behind the
// device window. Direct3D state is the truth: the setters store it in arrays indexed by the
// platform's type numbers and mark their group dirty; every draw runs Flush(), which applies
// the dirty groups to OpenGL, one function per group, and uploads textures made on other
// threads. The back buffer is an offscreen render-target texture that keeps its content;
// Present copies it to the window.
//
// Every image (back buffer, render targets, textures) is stored top row first, so Direct3D's
// y-down screen maps to OpenGL window y unflipped and textures sample upright with v = 0 at the
// top. With that, a triangle clockwise on the Direct3D screen is counter-clockwise to OpenGL,
// and the shader shifts positions by almost half a pixel so that pixel centres fall on integer
// coordinates as in Direct3D 9.
//
// The fixed-function pipeline is drawn by programs generated per state (program_cache.h): the
// state that decides the program's code is reduced to a key (program_key.h), and the values the
// program reads (matrices, material, lights, fog) are uniforms sent by group.
//
// Split by concern: device_state.cpp (state setters and defaults), device_draw.cpp (Flush,
// programs and their uniforms, the draws), device_targets.cpp (targets, Clear, scenes,
// Present), device_reset.cpp (cooperative level, Reset, the test hooks), device_warmup.cpp
// (drawing the state table once when the device is made, see state_table.h).
#pragma once

#include <SDL.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <unordered_set>
#include <utility>

#include <epoxy/gl.h>

#include "compat/d3d9/d3d9_interfaces.h"
#include "compat/d3d9/fvf.h"
#include "compat/d3d9/program_cache.h"
#include "compat/d3d9/state_table.h"

namespace compat {

class GlTexture9;
class GlSurface9;

class GlDevice9 final : public IDirect3DDevice9 {
 public:
  // Makes the OpenGL context in the window; nullptr with a reason in *error when impossible
  // (no SDL window behind the handle, no context, no 8-bit stencil for D24S8).
  static GlDevice9* Create(HWND window, D3DPRESENT_PARAMETERS* params, const char** error);
  ~GlDevice9() override;

  HRESULT QueryInterface(REFIID riid, void** ppvObject) override;
  ULONG AddRef() override;
  ULONG Release() override;

  HRESULT TestCooperativeLevel() override;
  HRESULT GetDeviceCaps(D3DCAPS9* pCaps) override;
  HRESULT SetDialogBoxMode(BOOL bEnableDialogs) override;
  HRESULT Reset(D3DPRESENT_PARAMETERS* pPresentationParameters) override;
  HRESULT Present(const RECT* pSourceRect, const RECT* pDestRect, HWND hDestWindowOverride,
                  const void* pDirtyRegion) override;
  HRESULT GetBackBuffer(UINT iSwapChain, UINT iBackBuffer, D3DBACKBUFFER_TYPE Type,
                        IDirect3DSurface9** ppBackBuffer) override;
  HRESULT CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                        IDirect3DTexture9** ppTexture, HANDLE* pSharedHandle) override;
  HRESULT CreateDepthStencilSurface(UINT Width, UINT Height, D3DFORMAT Format, D3DMULTISAMPLE_TYPE MultiSample,
                                    DWORD MultisampleQuality, BOOL Discard, IDirect3DSurface9** ppSurface,
                                    HANDLE* pSharedHandle) override;
  HRESULT SetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9* pRenderTarget) override;
  HRESULT GetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9** ppRenderTarget) override;
  HRESULT SetDepthStencilSurface(IDirect3DSurface9* pNewZStencil) override;
  HRESULT GetDepthStencilSurface(IDirect3DSurface9** ppZStencilSurface) override;
  HRESULT BeginScene() override;
  HRESULT EndScene() override;
  HRESULT Clear(DWORD Count, const D3DRECT* pRects, DWORD Flags, D3DCOLOR Color, float Z, DWORD Stencil) override;
  HRESULT SetTransform(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix) override;
  HRESULT GetTransform(D3DTRANSFORMSTATETYPE State, D3DMATRIX* pMatrix) override;
  HRESULT SetViewport(const D3DVIEWPORT9* pViewport) override;
  HRESULT GetViewport(D3DVIEWPORT9* pViewport) override;
  HRESULT SetMaterial(const D3DMATERIAL9* pMaterial) override;
  HRESULT GetMaterial(D3DMATERIAL9* pMaterial) override;
  HRESULT SetLight(DWORD Index, const D3DLIGHT9* pLight) override;
  HRESULT GetLight(DWORD Index, D3DLIGHT9* pLight) override;
  HRESULT LightEnable(DWORD Index, BOOL Enable) override;
  HRESULT GetLightEnable(DWORD Index, BOOL* pEnable) override;
  HRESULT SetRenderState(D3DRENDERSTATETYPE State, DWORD Value) override;
  HRESULT GetRenderState(D3DRENDERSTATETYPE State, DWORD* pValue) override;
  HRESULT GetTexture(DWORD Stage, IDirect3DBaseTexture9** ppTexture) override;
  HRESULT SetTexture(DWORD Stage, IDirect3DBaseTexture9* pTexture) override;
  HRESULT GetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD* pValue) override;
  HRESULT SetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD Value) override;
  HRESULT GetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD* pValue) override;
  HRESULT SetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD Value) override;
  HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT PrimitiveCount, const void* pVertexStreamZeroData,
                          UINT VertexStreamZeroStride) override;
  HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT MinVertexIndex, UINT NumVertices,
                                 UINT PrimitiveCount, const void* pIndexData, D3DFORMAT IndexDataFormat,
                                 const void* pVertexStreamZeroData, UINT VertexStreamZeroStride) override;
  HRESULT SetFVF(DWORD FVF) override;
  HRESULT GetFVF(DWORD* pFVF) override;

  // Test hooks (see test_hooks.h).
  void ForceNotReset() { m_ForcedLoss = true; }
  void SetStateCaching(bool on) { m_StateCaching = on; }
  void UseReference(bool on) {
    m_UseReference = on;
    m_Dirty |= kProgram;
  }
  DeviceProgramStats ProgramStats() const;
  DeviceFrameTimes TakeFrameTimes() { return std::exchange(m_FrameTimes, DeviceFrameTimes{}); }

  static constexpr int kStages = 8;
  static constexpr int kSamplers = 16;
  static constexpr int kMaxActiveLights = 8;

 private:
  // Groups of OpenGL state, each applied by one function when dirty.
  enum Group : std::uint32_t {
    kBlend = 1u << 0,       // blend enable, factors, operation
    kDepth = 1u << 1,       // depth test, function, writes
    kStencil = 1u << 2,     // stencil test, function, reference, masks, operations
    kRaster = 1u << 3,      // culling, fill mode
    kColorMask = 1u << 4,   // colour write mask
    kPixel = 1u << 5,       // alpha reference, fog values, texture factor (uniforms)
    kTransform = 1u << 6,   // world, view, projection, viewport (uniforms)
    kLighting = 1u << 7,    // material, lights, ambient (uniforms)
    kTexture = 1u << 8,     // the texture on stage 0
    kSampler = 1u << 9,     // filters and addressing of sampler 0
    kViewport = 1u << 10,   // viewport and depth range
    kTarget = 1u << 11,     // framebuffer attachments
    kProgram = 1u << 12,    // what chooses the program: format, switches, operations, lights
    kAll = 0x1FFFu,
  };

  GlDevice9(SDL_Window* window, SDL_GLContext context, const D3DPRESENT_PARAMETERS& params);
  bool InitGl(const char** error);
  void ResetState();
  void MakeBackBuffer();

  // device_draw.cpp
  void Flush();
  void ApplyBlend();
  void ApplyDepth();
  void ApplyStencil();
  void ApplyRaster();
  void ApplyColorMask();
  void ComputePixel();
  void ComputeTransform();
  void ComputeLighting();
  void SelectProgram();
  PipelineState CurrentPipelineState() const;
  void NoteDrawState();
  void SendUniforms(DeviceProgram& program);
  void SendReferenceSwitches(const ReferenceSwitches& at);
  FixedFunctionState CurrentFixedFunctionState();
  const FvfLayout& Layout();
  void ApplyTexture();
  void ApplySampler();
  void ApplyViewport();
  void ApplyTarget();
  void BindVertices(const void* data, UINT stride);
  void NoteStencilWrites();
  static std::uint32_t GroupOfRenderState(DWORD state);

  // device_targets.cpp
  void SetFullViewport();
  UINT TargetWidth() const;
  UINT TargetHeight() const;

  // device_warmup.cpp
  void WarmUp();

  std::atomic<ULONG> m_Refs{1};
  SDL_Window* m_Window;
  SDL_GLContext m_Context;
  D3DPRESENT_PARAMETERS m_Params;
  bool m_ForcedLoss = false;
  bool m_StateCaching = true;
  bool m_UseReference = false;
  bool m_InScene = false;
  std::chrono::steady_clock::time_point m_SceneStart;
  DeviceFrameTimes m_FrameTimes;

  // Direct3D state.
  std::array<DWORD, 256> m_RenderStates{};
  std::array<std::array<DWORD, 33>, kStages> m_StageStates{};
  std::array<std::array<DWORD, 14>, kSamplers> m_SamplerStates{};
  std::map<DWORD, D3DMATRIX> m_Transforms;  // absent means identity
  D3DMATERIAL9 m_Material{};
  struct LightSlot {
    D3DLIGHT9 light{};
    bool enabled = false;
  };
  std::map<DWORD, LightSlot> m_Lights;
  std::array<GlTexture9*, kStages> m_Textures{};  // referenced while bound
  DWORD m_Fvf = 0;
  D3DVIEWPORT9 m_Viewport{};
  GlTexture9* m_BackBuffer = nullptr;        // referenced
  GlSurface9* m_AutoDepth = nullptr;         // referenced
  GlSurface9* m_RenderTarget = nullptr;      // referenced (a level of a texture)
  GlSurface9* m_DepthStencil = nullptr;      // referenced, may be null

  // OpenGL objects.
  std::uint32_t m_Dirty = kAll;
  GLuint m_Framebuffer = 0;      // the drawing target's attachments
  GLuint m_ReadFramebuffer = 0;  // the back buffer as the source of Present
  GLuint m_PresentSource = 0;    // the texture attached to it; 0 when it must be attached again
  bool m_DirectStateAccess = false;  // OpenGL 4.5 or ARB_direct_state_access
  GLuint m_Sampler = 0;
  FvfLayout m_Layout;
  DWORD m_LayoutFvf = 0xFFFFFFFF;
  unsigned m_VertexArrays = 0;   // bit per attribute slot: its array is switched on

  // Programs and the uniform values they read, by group (see UniformGroup).
  ProgramCache m_Programs;
  DeviceProgram* m_Bound = nullptr;  // the program in use
  ProgramKey m_ProgramKey = 0;       // its key; 0 for the reference program
  bool m_ProgramSamples = false;     // it samples the texture
  ProgramKey m_ForcedProgram = 0;    // drawn with instead of the state's own while warming up
  std::unordered_set<DrawStateKey, DrawStateKeyHash> m_DrawStates;  // met or warmed
  DeviceProgramStats m_WarmStats;
  std::array<std::uint64_t, kUniformGroups> m_Versions{};
  struct {
    float wvp[16], world[16], viewport[4], offset[2];
  } m_TransformValues{};
  struct {
    float ambient[4];
    int count;                // enabled lights of a known type, in index order
    std::uint8_t directional; // bit i: light i is directional
    GLint type[kMaxActiveLights];
    float diffuse[kMaxActiveLights][4], ambientOf[kMaxActiveLights][4];
    float dir[kMaxActiveLights][3], pos[kMaxActiveLights][3], att[kMaxActiveLights][4];
  } m_LightingValues{};
  struct {
    float textureFactor[4], alphaRef, fogColor[3], fogStart, fogEnd, fogDensity;
  } m_PixelValues{};
};

}  // namespace compat
