// A device that draws nothing and records what meshes hand it: the vertex format, every indexed
// draw with the triangles' vertices copied out, and the last transform, material, texture and
// render states set. Reference counted like the real one so leaks show.
#pragma once

#include <d3dx9.h>

#include <cstring>
#include <map>
#include <vector>

// One call to DrawIndexedPrimitiveUP together with the device state at the time of that call. The
// fields are copies, so later Set calls leave earlier records unchanged.
struct RecordedDraw {
  DWORD fvf = 0;
  UINT primitives = 0;
  // This is the vertex stride as the caller passed it. Each entry of verts holds stride / 4 floats
  // of one vertex.
  UINT stride = 0;
  std::vector<DWORD> indices;             // as the draw referenced them
  std::vector<std::vector<float>> verts;  // the vertices of each index, as floats
  D3DMATRIX world{};
  D3DMATERIAL9 material{};
  IDirect3DBaseTexture9* texture = nullptr;
  std::map<DWORD, DWORD> renderStates;
};

// Only the state setters and the indexed user-pointer draw do real work. Creating or getting
// surfaces and textures returns E_FAIL, and most other calls return D3D_OK without touching their
// arguments.
class FakeDevice : public IDirect3DDevice9 {
 public:
  // Starts at one for the test's own reference. Tests expect it back at one once every mesh has
  // released the references it took. Release never frees anything, because the device lives in the
  // test's scope.
  ULONG refs = 1;
  DWORD fvf = 0;
  D3DMATRIX world{};
  D3DMATRIX view{};
  D3DMATERIAL9 material{};
  IDirect3DBaseTexture9* texture = nullptr;
  // Keyed by D3DRENDERSTATETYPE. A state that was never set has no entry here.
  std::map<DWORD, DWORD> renderStates;
  std::vector<RecordedDraw> draws;

  // Reports no interface for every IID, and clears *p when a pointer is given.
  HRESULT QueryInterface(REFIID, void** p) override {
    if (p) *p = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override { return --refs; }

  HRESULT TestCooperativeLevel() override { return D3D_OK; }
  HRESULT GetDeviceCaps(D3DCAPS9*) override { return D3D_OK; }
  HRESULT SetDialogBoxMode(BOOL) override { return D3D_OK; }
  HRESULT Reset(D3DPRESENT_PARAMETERS*) override { return D3D_OK; }
  HRESULT Present(const RECT*, const RECT*, HWND, const void*) override { return D3D_OK; }
  // Surface and texture requests fail here, so any caller that asks for one gets a failure result.
  HRESULT GetBackBuffer(UINT, UINT, D3DBACKBUFFER_TYPE, IDirect3DSurface9**) override { return E_FAIL; }
  HRESULT CreateTexture(UINT, UINT, UINT, DWORD, D3DFORMAT, D3DPOOL, IDirect3DTexture9**, HANDLE*) override {
    return E_FAIL;
  }
  HRESULT CreateDepthStencilSurface(UINT, UINT, D3DFORMAT, D3DMULTISAMPLE_TYPE, DWORD, BOOL, IDirect3DSurface9**,
                                    HANDLE*) override {
    return E_FAIL;
  }
  HRESULT SetRenderTarget(DWORD, IDirect3DSurface9*) override { return D3D_OK; }
  HRESULT GetRenderTarget(DWORD, IDirect3DSurface9**) override { return E_FAIL; }
  HRESULT SetDepthStencilSurface(IDirect3DSurface9*) override { return D3D_OK; }
  HRESULT GetDepthStencilSurface(IDirect3DSurface9**) override { return E_FAIL; }
  HRESULT BeginScene() override { return D3D_OK; }
  HRESULT EndScene() override { return D3D_OK; }
  HRESULT Clear(DWORD, const D3DRECT*, DWORD, D3DCOLOR, float, DWORD) override { return D3D_OK; }
  HRESULT SetTransform(D3DTRANSFORMSTATETYPE s, const D3DMATRIX* m) override {
    // Only the world and view matrices are kept. Other transform types are accepted and dropped.
    if (s == D3DTS_WORLD) world = *m;
    if (s == D3DTS_VIEW) view = *m;
    return D3D_OK;
  }
  // Any transform type other than world reads back the view matrix.
  HRESULT GetTransform(D3DTRANSFORMSTATETYPE s, D3DMATRIX* m) override {
    *m = s == D3DTS_WORLD ? world : view;
    return D3D_OK;
  }
  HRESULT SetViewport(const D3DVIEWPORT9*) override { return D3D_OK; }
  HRESULT GetViewport(D3DVIEWPORT9*) override { return D3D_OK; }
  HRESULT SetMaterial(const D3DMATERIAL9* m) override {
    material = *m;
    return D3D_OK;
  }
  HRESULT GetMaterial(D3DMATERIAL9* m) override {
    *m = material;
    return D3D_OK;
  }
  HRESULT SetLight(DWORD, const D3DLIGHT9*) override { return D3D_OK; }
  HRESULT GetLight(DWORD, D3DLIGHT9*) override { return D3D_OK; }
  HRESULT LightEnable(DWORD, BOOL) override { return D3D_OK; }
  HRESULT GetLightEnable(DWORD, BOOL*) override { return D3D_OK; }
  HRESULT SetRenderState(D3DRENDERSTATETYPE s, DWORD v) override {
    renderStates[s] = v;
    return D3D_OK;
  }
  // operator[] inserts a zero entry for a state that was never set. Reading such a state therefore
  // adds its key to the snapshots taken by later draws.
  HRESULT GetRenderState(D3DRENDERSTATETYPE s, DWORD* v) override {
    *v = renderStates[s];
    return D3D_OK;
  }
  HRESULT GetTexture(DWORD, IDirect3DBaseTexture9** t) override {
    *t = texture;
    return D3D_OK;
  }
  // Only stage 0 is remembered. The pointer is stored without AddRef, so it never changes any
  // reference count.
  HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* t) override {
    if (stage == 0) texture = t;
    return D3D_OK;
  }
  HRESULT GetTextureStageState(DWORD, D3DTEXTURESTAGESTATETYPE, DWORD* v) override {
    *v = 0;
    return D3D_OK;
  }
  HRESULT SetTextureStageState(DWORD, D3DTEXTURESTAGESTATETYPE, DWORD) override { return D3D_OK; }
  HRESULT GetSamplerState(DWORD, D3DSAMPLERSTATETYPE, DWORD* v) override {
    *v = 0;
    return D3D_OK;
  }
  HRESULT SetSamplerState(DWORD, D3DSAMPLERSTATETYPE, DWORD) override { return D3D_OK; }
  HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE, UINT, const void*, UINT) override { return D3D_OK; }
  HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minIndex, UINT numVertices, UINT count,
                                 const void* indices, D3DFORMAT format, const void* vertices, UINT stride) override {
    // Only triangle lists are recorded. Any other primitive type is refused with
    // D3DERR_INVALIDCALL, and nothing is recorded.
    if (type != D3DPT_TRIANGLELIST) return D3DERR_INVALIDCALL;
    RecordedDraw d;
    // The vertex format comes from the last SetFVF call, not from the draw call itself.
    d.fvf = fvf;
    d.primitives = count;
    d.stride = stride;
    d.world = world;
    d.material = material;
    d.texture = texture;
    d.renderStates = renderStates;
    // count triangles take count * 3 indices. They are read as 32-bit values when format is
    // D3DFMT_INDEX32, and as 16-bit values otherwise.
    for (UINT i = 0; i < count * 3; ++i) {
      DWORD idx = format == D3DFMT_INDEX32 ? static_cast<const DWORD*>(indices)[i]
                                           : static_cast<const WORD*>(indices)[i];
      // Each index must lie in [minIndex, minIndex + numVertices). For example, with minIndex 0
      // and numVertices 4, index 3 passes and index 4 fails. A failure returns before
      // draws.push_back, so a refused draw leaves no record.
      if (idx < minIndex || idx >= minIndex + numVertices) return D3DERR_INVALIDCALL;
      d.indices.push_back(idx);
      // Only whole floats are copied: a stride of 24 gives 6 floats. The vertex is copied once per
      // index, so a vertex shared by two triangles appears twice, and verts[k] always belongs to
      // indices[k].
      std::vector<float> v(stride / 4);
      std::memcpy(v.data(), static_cast<const BYTE*>(vertices) + idx * stride, stride / 4 * 4);
      d.verts.push_back(v);
    }
    draws.push_back(d);
    return D3D_OK;
  }
  HRESULT SetFVF(DWORD f) override {
    fvf = f;
    return D3D_OK;
  }
  HRESULT GetFVF(DWORD* f) override {
    *f = fvf;
    return D3D_OK;
  }
};
