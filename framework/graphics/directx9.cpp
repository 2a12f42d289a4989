// The device wrapper: creation with its fallbacks, default state, camera, projection, the
// frame's begin and end with lost-device handling, the visibility test and screenshots.
#include "framework/graphics/directx9.h"

#include <cmath>

#include "framework/graphics/light.h"
#include "framework/graphics/safe_texture.h"

namespace {

// Storage that is ready before any dynamic initialisation and never destroyed, so that static
// objects of other files may register lights and release textures at any point of start-up
// and exit.
template <typename T>
union Lasting {
  T value;
  constexpr Lasting() : value() {}
  // The empty destructor is what keeps these objects alive: a union with a member whose destructor
  // is not trivial needs one of its own, and this one never calls the member's, so the vectors and
  // the mutex still exist while the static destructors of other files run.
  ~Lasting() {}
};

// constinit makes the build fail unless each of these is set up at compile time, so no file's
// static initialiser can reach them before their construction.
constinit Lasting<std::vector<CD3DLight*>> g_LightStorage;
constinit Lasting<std::vector<TextureEntry*>> g_TextureStorage;
constinit Lasting<std::mutex> g_TextureLockStorage;

}  // namespace

// The references give other files plain global names, bound to the storage above.
std::vector<CD3DLight*>& g_LightList = g_LightStorage.value;
std::vector<TextureEntry*>& g_TextureList = g_TextureStorage.value;
std::mutex& g_TextureListLock = g_TextureLockStorage.value;
CD3DSafeTexture g_BoundTextures[8];

CDirectX9 g_DirectX9;
IDirect3D9* g_Direct3D = nullptr;
IDirect3DDevice9* g_DirectX9Device = nullptr;
// The same device as g_DirectX9Device, set once creation succeeds; Release clears both together.
IDirect3DDevice9* g_Device = nullptr;
D3DPRESENT_PARAMETERS g_PresentParams = {};
D3DXVECTOR3 g_CameraEye(0.0f, 3.0f, -3.0f);
D3DXVECTOR3 g_CameraAt(0.0f, 0.0f, 0.0f);
D3DXVECTOR3 g_CameraUp(0.0f, 1.0f, 0.0f);
D3DXMATRIX g_ViewMatrix;
D3DXMATRIX g_ProjectionMatrix;
ClearParam g_ClearParam;

namespace {

constexpr float kQuarterPi = 0.78539819f;  // bits 0x3F490FDB

const char kSoftwareWarning[] =
    "このマシンではDirectX9がソフトウェアで処理されます。非常に低速な処理となりゲームの進行に支障をきたすと思われます。";
const char kColourModeWarning[] =
    "画面が256色モードや24bitモード等DirectXの初期化に失敗する可能性の高いモードになっています。"
    "16bitもしくは32bitモードにしてから再起動することを強くお勧めします。";
const char kWarningCaption[] = "!!! 警告 !!!";

}  // namespace

// The default half-angle tangent is worked out the same way as in SetPerspective, so IsVisible
// works before any SetPerspective call: tan(0.3927) ≈ 0.4142.
CDirectX9::CDirectX9() : m_FieldOfView(kQuarterPi), m_NearZ(1.0f), m_FarZ(500.0f), m_HalfTan(std::tan(kQuarterPi * 0.5f)) {}

CDirectX9::~CDirectX9() = default;

// Failures throw C string literals; neither format warning stops the start-up. The back buffer
// takes the desktop's format and the size the caller gives.
void CDirectX9::Init(HWND window, UINT width, UINT height, bool windowed, bool depth24) {
  g_Direct3D = Direct3DCreate9(D3D_SDK_VERSION);
  if (!g_Direct3D) throw "Failed CDirectX9::Init Direct3DCreate9";

  D3DCAPS9 caps = {};
  // The caps read here only decide whether to warn; the same query further down decides where the
  // device search starts.
  if (FAILED(g_Direct3D->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &caps)))
    MessageBoxA(window, kSoftwareWarning, kWarningCaption, 0);

  D3DDISPLAYMODE mode = {};
  if (FAILED(g_Direct3D->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode)))
    throw "Failed CDirectX9::Init GetAdapterDisplayMode";
  if (mode.Format == D3DFMT_R8G8B8 || mode.Format == D3DFMT_P8)
    MessageBoxA(window, kColourModeWarning, kWarningCaption, 0);

  g_PresentParams = D3DPRESENT_PARAMETERS{};
  g_PresentParams.BackBufferWidth = width;
  g_PresentParams.BackBufferHeight = height;
  g_PresentParams.BackBufferFormat = mode.Format;
  g_PresentParams.BackBufferCount = 1;
  g_PresentParams.MultiSampleType = D3DMULTISAMPLE_NONE;
  g_PresentParams.MultiSampleQuality = 0;
  g_PresentParams.SwapEffect = D3DSWAPEFFECT_DISCARD;
  g_PresentParams.hDeviceWindow = window;
  g_PresentParams.Windowed = windowed ? 1 : 0;
  g_PresentParams.EnableAutoDepthStencil = 1;
  g_PresentParams.AutoDepthStencilFormat = D3DFMT_D24S8;
  g_PresentParams.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
  g_PresentParams.FullScreen_RefreshRateInHz = 0;
  g_PresentParams.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;

  if (g_Direct3D->CheckDeviceFormat(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, mode.Format, D3DUSAGE_DEPTHSTENCIL,
                                    D3DRTYPE_SURFACE, D3DFMT_D24S8) == D3D_OK)
    g_Direct3D->CheckDepthStencilMatch(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, mode.Format, mode.Format, D3DFMT_D24S8);
  // Without depth24 every attempt uses a 16-bit depth buffer; the second pass below falls back to
  // it anyway.
  if (!depth24) g_PresentParams.AutoDepthStencilFormat = D3DFMT_D16;

  // Where the search starts: HAL, and hardware processing only with vertex shader 1.0.
  static const D3DDEVTYPE kTypes[] = {D3DDEVTYPE_HAL, D3DDEVTYPE_REF};
  static const DWORD kKinds[] = {D3DCREATE_HARDWARE_VERTEXPROCESSING, D3DCREATE_MIXED_VERTEXPROCESSING,
                                 D3DCREATE_SOFTWARE_VERTEXPROCESSING};
  int firstType = 0, firstKind = 0;
  if (SUCCEEDED(g_Direct3D->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &caps))) {
    // Index 0 starts at hardware vertex processing; a HAL whose vertex shader version is below 1.0
    // starts at 2, so only software vertex processing is tried on it.
    firstKind = caps.VertexShaderVersion >= 0xFFFE0100u ? 0 : 2;
  } else {
    if (FAILED(g_Direct3D->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_REF, &caps)))
      throw "Failed CDirectX9::Init GetDeviceCaps";
    // No HAL caps at all: only the reference device with software processing is tried.
    firstType = 1;
    firstKind = 2;
  }

  g_DirectX9Device = nullptr;
  // Each loop stops at the first device made. With full HAL support and depth24 the order is HAL
  // hardware, mixed, software, then REF hardware, mixed, software, all with D24S8, then the same
  // six with D16: at most 12 attempts.
  for (int pass = 0; pass < 2 && !g_DirectX9Device; ++pass) {
    if (pass == 1) g_PresentParams.AutoDepthStencilFormat = D3DFMT_D16;
    for (int t = firstType; t < 2 && !g_DirectX9Device; ++t) {
      for (int k = firstKind; k < 3 && !g_DirectX9Device; ++k) {
        if (FAILED(g_Direct3D->CreateDevice(D3DADAPTER_DEFAULT, kTypes[t], window, kKinds[k] | D3DCREATE_MULTITHREADED,
                                            &g_PresentParams, &g_DirectX9Device)))
          g_DirectX9Device = nullptr;
      }
    }
  }
  if (!g_DirectX9Device) throw "Failed CDirectX9::Init CreateDevice";

  // The camera is put back to its defaults so that a second Init starts from the same view as the
  // first.
  g_Device = g_DirectX9Device;
  g_CameraEye = D3DXVECTOR3(0.0f, 3.0f, -3.0f);
  g_CameraAt = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
  g_CameraUp = D3DXVECTOR3(0.0f, 1.0f, 0.0f);
  // This runs before InitDevice, whose state calls all go through the SafeSet functions.
  InitSafeSetState();
  InitDevice();
}

void CDirectX9::InitDevice() {
  // Only this call is checked; the state calls after it do not report failure.
  if (FAILED(g_Device->SetFVF(0))) throw "Failed CDirectX9::InitDevice SetFVF";
  SafeSetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  SafeSetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
  SafeSetRenderState(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
  SafeSetRenderState(D3DRS_ZENABLE, 1);
  SafeSetRenderState(D3DRS_ALPHABLENDENABLE, 1);
  SafeSetRenderState(D3DRS_ALPHATESTENABLE, 1);
  SafeSetRenderState(D3DRS_ALPHAFUNC, D3DCMP_NOTEQUAL);
  SafeSetRenderState(D3DRS_ALPHAREF, 0);
  SafeSetRenderState(D3DRS_AMBIENT, 0x44444444);
  SafeSetRenderState(D3DRS_LIGHTING, 1);
  SafeSetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
  SafeSetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  SafeSetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  SafeSetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  SafeSetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  SafeSetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  D3DXMatrixLookAtLH(&g_ViewMatrix, &g_CameraEye, &g_CameraAt, &g_CameraUp);
  SafeSetTransform(D3DTS_VIEW, &g_ViewMatrix);
  // The aspect comes from the back buffer size in g_PresentParams, so this needs Init to have
  // filled it: 640×480 gives 1.3333.
  SetPerspective(kQuarterPi, 1.0f, 500.0f);
  // Direct3D 9 allows dialog box mode only with the lockable back buffer that Init asks for.
  g_Device->SetDialogBoxMode(TRUE);
}

void CDirectX9::Release() {
  if (g_DirectX9Device) {
    // The device goes before the Direct3D object that made it.
    g_DirectX9Device->Release();
    g_DirectX9Device = nullptr;
    g_Device = nullptr;  // the shared copy goes with it, so that nothing made later takes a freed device
  }
  if (g_Direct3D) {
    g_Direct3D->Release();
    g_Direct3D = nullptr;
  }
}

void CDirectX9::RestoreStates() {
  SafeRestoreRenderState();
  SafeRestoreTextureStageState();
  SafeRestoreSamplerState();
  SafeRestoreTransform();
  SafeRestoreMaterial();
  SafeRestoreTexture();
  CD3DLight::RestoreAll();
}

// False means the caller should skip drawing this frame. The device is lost or has just been
// reset; after a good reset drawing resumes on the next call.
bool CDirectX9::BeginRender() {
  HRESULT hr = g_Device->TestCooperativeLevel();
  if (hr == D3DERR_DEVICELOST) return false;
  if (hr == D3DERR_DEVICENOTRESET) {
    if (SUCCEEDED(g_Device->Reset(&g_PresentParams))) RestoreStates();
    return false;
  }
  const ClearParam& c = g_ClearParam;
  // Clears with whatever SetClearParam stored last.
  if (FAILED(g_Device->Clear(c.Count, c.pRects, c.Flags, c.Color, c.Z, c.Stencil)))
    throw "Failed CDirectX9::BeginRender Clear";
  if (FAILED(g_Device->BeginScene())) {
    // A frame that threw between BeginRender and EndRender leaves its scene open, and a scene
    // cannot begin twice: close it, so that one failed frame does not stop all drawing.
    g_Device->EndScene();
    if (FAILED(g_Device->BeginScene())) throw "Failed CDirectX9::BeginRender BeginScene";
  }
  return true;
}

bool CDirectX9::EndRender() {
  HRESULT hr = g_Device->TestCooperativeLevel();
  if (hr == D3DERR_DEVICELOST) return false;
  if (hr == D3DERR_DEVICENOTRESET) {
    // A reset puts every device state back to its default, so the whole cache is sent again
    // (as at the beginning of a frame) rather than only the defaults of InitDevice, which
    // would leave the cache and the device disagreeing.
    if (SUCCEEDED(g_Device->Reset(&g_PresentParams))) RestoreStates();
    return false;
  }
  g_Device->EndScene();
  if (FAILED(g_Device->Present(nullptr, nullptr, nullptr, nullptr))) throw "Failed CDirectX9::EndRender Present";
  return true;
}

void CDirectX9::SetCamera(const D3DXVECTOR3& eye, const D3DXVECTOR3& at, const D3DXVECTOR3& up) {
  g_CameraEye = eye;
  g_CameraAt = at;
  g_CameraUp = up;
  D3DXMatrixLookAtLH(&g_ViewMatrix, &g_CameraEye, &g_CameraAt, &g_CameraUp);
  SafeSetTransform(D3DTS_VIEW, &g_ViewMatrix);
}

void CDirectX9::GetCamera(D3DXVECTOR3* eye, D3DXVECTOR3* at, D3DXVECTOR3* up) const {
  if (eye) *eye = g_CameraEye;
  if (at) *at = g_CameraAt;
  if (up) *up = g_CameraUp;
}

void CDirectX9::SetPerspective(float fieldOfView, float nearZ, float farZ) {
  m_FieldOfView = fieldOfView;
  m_NearZ = nearZ;
  m_FarZ = farZ;
  m_HalfTan = std::tan(fieldOfView * 0.5f);
  float aspect = static_cast<float>(g_PresentParams.BackBufferWidth) / static_cast<float>(g_PresentParams.BackBufferHeight);
  D3DXMatrixPerspectiveFovLH(&g_ProjectionMatrix, fieldOfView, aspect, nearZ, farZ);
  SafeSetTransform(D3DTS_PROJECTION, &g_ProjectionMatrix);
}

PerspectiveParam CDirectX9::GetPerspective() const { return {m_FieldOfView, m_NearZ, m_FarZ, m_HalfTan}; }

void CDirectX9::SetClearParam(const ClearParam& param) { g_ClearParam = param; }
// These return pointers into g_PresentParams, so writing through them changes the size that the
// next Reset uses.
UINT* CDirectX9::GetWidth() { return &g_PresentParams.BackBufferWidth; }
UINT* CDirectX9::GetHeight() { return &g_PresentParams.BackBufferHeight; }
D3DXMATRIX* CDirectX9::GetViewMatrix() { return &g_ViewMatrix; }
D3DXMATRIX* CDirectX9::GetProjectionMatrix() { return &g_ProjectionMatrix; }

bool CDirectX9::IsVisible(float x, float y, float z, float radius) const {
  D3DXVECTOR3 centre(x, y, z), c;
  D3DXVec3TransformCoord(&c, &centre, &g_ViewMatrix);
  const float t = m_HalfTan;
  const float a = 1.3333334f;  // a fixed 4:3 aspect
  const D3DXVECTOR3 normals[4] = {{-1, 0, a * t}, {1, 0, a * t}, {0, -1, t}, {0, 1, t}};
  for (const D3DXVECTOR3& n : normals) {
    float d = D3DXVec3Dot(&n, &c) / D3DXVec3Length(&n) + radius;
    if (d < 0) return false;
  }
  // Near and far tests use view-space depth: a centre at z 0.5 with radius 0.4 reaches only 0.9,
  // not past a near plane at 1, so it is rejected.
  if (c.z + radius <= m_NearZ) return false;
  if (c.z - radius >= m_FarZ) return false;
  return true;
}

void CDirectX9::SaveScreen(const char* file) {
  IDirect3DSurface9* surface = nullptr;
  if (FAILED(g_Device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &surface)))
    throw "Failed CDirectX9::SaveScreen GetBackBuffer";
  HRESULT hr = D3DXSaveSurfaceToFileA(file, D3DXIFF_BMP, surface, nullptr, nullptr);
  // The surface is released before the save result is checked, so a failed save does not leak it.
  surface->Release();
  if (FAILED(hr)) throw "Failed CDirectX9::SaveScreen D3DXSaveSurfaceToFile";
}
