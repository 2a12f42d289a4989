// A recording device for tests of the code above the device: it counts every call by method
// name, keeps what was set, answers Get* with what was set (0 or identity before), and fails
// the methods a test names. Textures it makes are the layer's own CPU textures.
#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <d3d9.h>

#include "compat/d3d9/fvf.h"
#include "compat/d3d9/texture.h"

// Every overridden method except GetTransform's fill and SetFVF's store passes through Call. Call
// counts the method by name and turns its result into E_FAIL when the name is in failing. Set
// methods store their value only when the call succeeds, so a failed set leaves the old value
// visible to the matching Get.
class RecordingDevice : public IDirect3DDevice9 {
 public:
  // Call counts, keyed by method name.
  std::map<std::string, int> calls;
  std::set<std::string> failing;  // method names that return E_FAIL
  // This is what TestCooperativeLevel returns. A successful Reset sets it back to D3D_OK.
  HRESULT cooperativeLevel = D3D_OK;
  std::map<DWORD, DWORD> renderStates;
  std::map<std::pair<DWORD, DWORD>, DWORD> stageStates, samplerStates;
  std::map<DWORD, D3DMATRIX> transforms;
  D3DMATERIAL9 material{};
  std::map<DWORD, D3DLIGHT9> lights;
  std::map<DWORD, bool> lightEnabled;
  std::map<DWORD, IDirect3DBaseTexture9*> textures;
  // A byte copy of the vertex data of every user-pointer draw, kept in call order.
  std::vector<std::vector<unsigned char>> drawnVertices;  // a copy of every user-pointer draw
  DWORD fvf = 0;

  // A method that was never called counts as 0, without adding a map entry.
  int Count(const std::string& method) const {
    auto it = calls.find(method);
    return it == calls.end() ? 0 : it->second;
  }
  // Only the counts are cleared; stored states, failing and cooperativeLevel stay as they are.
  void ResetCounts() { calls.clear(); }

  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  // Reference counts are fixed at 1 and nothing is freed, because the device's lifetime is that of
  // its owner, such as the test fixtures that hold it as a member.
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }

  HRESULT TestCooperativeLevel() override { return Call("TestCooperativeLevel", cooperativeLevel); }
  // The caps are zeroed, so every capability reads as absent.
  HRESULT GetDeviceCaps(D3DCAPS9* caps) override {
    *caps = D3DCAPS9{};
    return Call("GetDeviceCaps");
  }
  HRESULT SetDialogBoxMode(BOOL) override { return Call("SetDialogBoxMode"); }
  HRESULT Reset(D3DPRESENT_PARAMETERS*) override {
    HRESULT hr = Call("Reset");
    if (SUCCEEDED(hr)) cooperativeLevel = D3D_OK;
    return hr;
  }
  HRESULT Present(const RECT*, const RECT*, HWND, const void*) override { return Call("Present"); }
  // Surface methods always hand back null and E_FAIL, whether or not they are in failing.
  HRESULT GetBackBuffer(UINT, UINT, D3DBACKBUFFER_TYPE, IDirect3DSurface9** s) override {
    *s = nullptr;
    return Call("GetBackBuffer", E_FAIL);
  }
  HRESULT CreateTexture(UINT w, UINT h, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                        IDirect3DTexture9** t, HANDLE*) override {
    HRESULT hr = Call("CreateTexture");
    *t = SUCCEEDED(hr) ? compat::GlTexture9::Create(this, w, h, levels, usage, format, pool) : nullptr;
    return hr;
  }
  HRESULT CreateDepthStencilSurface(UINT, UINT, D3DFORMAT, D3DMULTISAMPLE_TYPE, DWORD, BOOL, IDirect3DSurface9** s,
                                    HANDLE*) override {
    *s = nullptr;
    return Call("CreateDepthStencilSurface", E_FAIL);
  }
  HRESULT SetRenderTarget(DWORD, IDirect3DSurface9*) override { return Call("SetRenderTarget"); }
  HRESULT GetRenderTarget(DWORD, IDirect3DSurface9** s) override {
    *s = nullptr;
    return Call("GetRenderTarget", E_FAIL);
  }
  HRESULT SetDepthStencilSurface(IDirect3DSurface9*) override { return Call("SetDepthStencilSurface"); }
  HRESULT GetDepthStencilSurface(IDirect3DSurface9** s) override {
    *s = nullptr;
    return Call("GetDepthStencilSurface", E_FAIL);
  }
  HRESULT BeginScene() override { return Call("BeginScene"); }
  HRESULT EndScene() override { return Call("EndScene"); }
  HRESULT Clear(DWORD, const D3DRECT*, DWORD, D3DCOLOR, float, DWORD) override { return Call("Clear"); }
  HRESULT SetTransform(D3DTRANSFORMSTATETYPE t, const D3DMATRIX* m) override {
    HRESULT hr = Call("SetTransform");
    if (SUCCEEDED(hr)) transforms[t] = *m;
    return hr;
  }
  // A transform that was never set reads as the identity. The output is filled even when the call
  // is set to fail.
  HRESULT GetTransform(D3DTRANSFORMSTATETYPE t, D3DMATRIX* m) override {
    auto it = transforms.find(t);
    if (it != transforms.end()) {
      *m = it->second;
    } else {
      *m = D3DMATRIX{};
      m->_11 = m->_22 = m->_33 = m->_44 = 1;
    }
    return Call("GetTransform");
  }
  HRESULT SetViewport(const D3DVIEWPORT9*) override { return Call("SetViewport"); }
  HRESULT GetViewport(D3DVIEWPORT9*) override { return Call("GetViewport"); }
  HRESULT SetMaterial(const D3DMATERIAL9* m) override {
    HRESULT hr = Call("SetMaterial");
    if (SUCCEEDED(hr)) material = *m;
    return hr;
  }
  HRESULT GetMaterial(D3DMATERIAL9* m) override {
    *m = material;
    return Call("GetMaterial");
  }
  HRESULT SetLight(DWORD i, const D3DLIGHT9* l) override {
    HRESULT hr = Call("SetLight");
    if (SUCCEEDED(hr)) lights[i] = *l;
    return hr;
  }
  HRESULT GetLight(DWORD i, D3DLIGHT9* l) override {
    *l = lights[i];
    return Call("GetLight");
  }
  HRESULT LightEnable(DWORD i, BOOL on) override {
    HRESULT hr = Call("LightEnable");
    if (SUCCEEDED(hr)) lightEnabled[i] = on != FALSE;
    return hr;
  }
  HRESULT GetLightEnable(DWORD i, BOOL* on) override {
    *on = lightEnabled[i];
    return Call("GetLightEnable");
  }
  HRESULT SetRenderState(D3DRENDERSTATETYPE s, DWORD v) override {
    HRESULT hr = Call("SetRenderState");
    if (SUCCEEDED(hr)) renderStates[s] = v;
    return hr;
  }
  HRESULT GetRenderState(D3DRENDERSTATETYPE s, DWORD* v) override {
    *v = renderStates.count(s) ? renderStates[s] : 0;
    return Call("GetRenderState");
  }
  HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture9** t) override {
    *t = textures[stage];
    return Call("GetTexture");
  }
  HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* t) override {
    HRESULT hr = Call("SetTexture");
    if (SUCCEEDED(hr)) textures[stage] = t;
    return hr;
  }
  HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE t, DWORD* v) override {
    *v = stageStates[{stage, t}];
    return Call("GetTextureStageState");
  }
  HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE t, DWORD v) override {
    HRESULT hr = Call("SetTextureStageState");
    if (SUCCEEDED(hr)) stageStates[{stage, t}] = v;
    return hr;
  }
  HRESULT GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE t, DWORD* v) override {
    *v = samplerStates[{sampler, t}];
    return Call("GetSamplerState");
  }
  HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE t, DWORD v) override {
    HRESULT hr = Call("SetSamplerState");
    if (SUCCEEDED(hr)) samplerStates[{sampler, t}] = v;
    return hr;
  }
  HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT count, const void* data, UINT stride) override {
    const auto* p = static_cast<const unsigned char*>(data);
    // The copy's length comes from compat::VerticesForPrimitives for the primitive type and count,
    // times the stride.
    drawnVertices.emplace_back(p, p + std::size_t(compat::VerticesForPrimitives(type, count)) * stride);
    return Call("DrawPrimitiveUP");
  }
  HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE, UINT, UINT vertices, UINT, const void*, D3DFORMAT,
                                 const void* data, UINT stride) override {
    const auto* p = static_cast<const unsigned char*>(data);
    // Only the vertex range is copied; the index data is not kept.
    drawnVertices.emplace_back(p, p + std::size_t(vertices) * stride);
    return Call("DrawIndexedPrimitiveUP");
  }
  HRESULT SetFVF(DWORD f) override {
    // The format is stored before Call, so it changes even when SetFVF is set to fail.
    fvf = f;
    return Call("SetFVF");
  }
  HRESULT GetFVF(DWORD* f) override {
    *f = fvf;
    return Call("GetFVF");
  }

 private:
  // The call is counted before the failure check, so failing calls show up in Count too.
  HRESULT Call(const std::string& method, HRESULT result = D3D_OK) {
    ++calls[method];
    return failing.count(method) ? E_FAIL : result;
  }
};
