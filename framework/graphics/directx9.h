// The one Direct3D 9 device of the program and everything kept beside it: creation with its
// fallbacks, the default state, the camera and projection, the frame's clear, begin and end,
// lost-device handling, the sphere visibility test, screenshots, and the state cache through
// which the program changes device state (render states only ever change through it).
#pragma once

#include <d3dx9.h>

class CD3DSafeTexture;

// The six arguments of the frame's Clear.
struct ClearParam {
  DWORD Count = 0;
  const D3DRECT* pRects = nullptr;
  DWORD Flags = D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER;
  D3DCOLOR Color = 0xFF000000;
  float Z = 1.0f;
  DWORD Stencil = 0;
};

// Field of view, near, far and tan(field of view / 2), as GetPerspective returns them.
struct PerspectiveParam {
  float FieldOfView;
  float NearZ;
  float FarZ;
  float HalfTan;
};

// Sizes of the cache tables, indexed directly by the platform's type numbers.
constexpr int MAX_RENDERSTATENUM = 256;
constexpr int MAX_TEXTURESTAGESTATENUM = 256;
constexpr int MAX_SAMPLERSTATENUM = 256;
constexpr int MAX_TRANSFORMSTATENUM = 260;
constexpr int MAX_TEXTURESTAGE = 8;
constexpr int MAX_SAMPLER = 16;

class CDirectX9 {
 public:
  CDirectX9();
  virtual ~CDirectX9();

  // Creates the Direct3D object and the device (HAL or REF, hardware, mixed or software
  // processing, D24S8 then D16), builds the state cache and sets the defaults. Throws a
  // message text on failure.
  void Init(HWND window, UINT width, UINT height, bool windowed, bool depth24);
  // The program's default device state; also run after a reset at the end of a frame.
  void InitDevice();
  // Releases the device, then the Direct3D object; a second call does nothing.
  void Release();

  // false when the frame cannot be drawn (device lost, or reset just now); else cleared and
  // inside BeginScene.
  bool BeginRender();
  // false when the device is lost or was reset just now; else EndScene and Present.
  bool EndRender();

  void SetCamera(const D3DXVECTOR3& eye, const D3DXVECTOR3& at, const D3DXVECTOR3& up);
  void GetCamera(D3DXVECTOR3* eye, D3DXVECTOR3* at, D3DXVECTOR3* up) const;
  void SetPerspective(float fieldOfView, float nearZ, float farZ);
  PerspectiveParam GetPerspective() const;
  static void SetClearParam(const ClearParam& param);
  static UINT* GetWidth();
  static UINT* GetHeight();
  static D3DXMATRIX* GetViewMatrix();
  static D3DXMATRIX* GetProjectionMatrix();
  // Whether a world-space sphere reaches into the view volume (4:3 side planes, near, far).
  bool IsVisible(float x, float y, float z, float radius) const;
  // The back buffer to a BMP file. Throws on failure.
  static void SaveScreen(const char* file);

  // Textures (see safe_texture.h).
  static void CreateTexture(const char* file, CD3DSafeTexture* texture);
  static void CreatePlaneTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                                 D3DPOOL pool, CD3DSafeTexture* texture);
  static void ReleaseTexture(CD3DSafeTexture* texture);

  // The state cache. Each setter throws for a type outside its list, skips a value equal to
  // the cached one and otherwise sends and remembers it.
  static void InitSafeSetState();
  static void SafeSetRenderState(D3DRENDERSTATETYPE type, DWORD value);
  static void SafeSetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value);
  static void SafeSetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value);
  static void SafeSetTransform(D3DTRANSFORMSTATETYPE type, const D3DMATRIX* matrix);
  static void SafeSetMaterial(const D3DMATERIAL9* material);
  static void SafeSetTexture(DWORD stage, CD3DSafeTexture* texture);
  // After a reset: send everything back without comparing.
  static void SafeRestoreRenderState();
  static void SafeRestoreTextureStageState();
  static void SafeRestoreSamplerState();
  static void SafeRestoreTransform();
  static void SafeRestoreMaterial();
  static void SafeRestoreTexture();
  static void RestoreStates();

  // Read access to the cache for the program's own checks.
  static DWORD GetCachedRenderState(D3DRENDERSTATETYPE type);
  static const D3DMATERIAL9& GetCachedMaterial();

 private:
  float m_FieldOfView;
  float m_NearZ;
  float m_FarZ;
  float m_HalfTan;
};

// The wrapper object, the Direct3D object and the device it made, and the device every
// drawing routine reads (a copy made once the device exists).
extern CDirectX9 g_DirectX9;
extern IDirect3D9* g_Direct3D;
extern IDirect3DDevice9* g_DirectX9Device;
extern IDirect3DDevice9* g_Device;
extern D3DPRESENT_PARAMETERS g_PresentParams;
extern D3DXVECTOR3 g_CameraEye;
extern D3DXVECTOR3 g_CameraAt;
extern D3DXVECTOR3 g_CameraUp;
extern D3DXMATRIX g_ViewMatrix;
extern D3DXMATRIX g_ProjectionMatrix;
extern ClearParam g_ClearParam;
