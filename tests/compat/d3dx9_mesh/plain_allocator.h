// An allocator of frames and mesh containers that only keeps what the loader hands it: names,
// the mesh and skin information (with references of their own), and the material count.
#pragma once

#include <d3dx9.h>

#include <cstdlib>
#include <cstring>

class PlainAllocator : public ID3DXAllocateHierarchy {
 public:
  HRESULT CreateFrame(LPCSTR name, D3DXFRAME** out) override {
    auto* f = new D3DXFRAME{};
    if (name) f->Name = strdup(name);
    *out = f;
    return S_OK;
  }
  HRESULT CreateMeshContainer(LPCSTR name, const D3DXMESHDATA* data, const D3DXMATERIAL*, const D3DXEFFECTINSTANCE*,
                              DWORD numMaterials, const DWORD*, ID3DXSkinInfo* skin,
                              D3DXMESHCONTAINER** out) override {
    auto* c = new D3DXMESHCONTAINER{};
    if (name) c->Name = strdup(name);
    c->MeshData = *data;
    data->pMesh->AddRef();
    c->pSkinInfo = skin;
    if (skin) skin->AddRef();
    c->NumMaterials = numMaterials;
    *out = c;
    return S_OK;
  }
  HRESULT DestroyFrame(D3DXFRAME* f) override {
    std::free(f->Name);
    delete f;
    return S_OK;
  }
  HRESULT DestroyMeshContainer(D3DXMESHCONTAINER* c) override {
    std::free(c->Name);
    c->MeshData.pMesh->Release();
    if (c->pSkinInfo) c->pSkinInfo->Release();
    delete c;
    return S_OK;
  }
};
