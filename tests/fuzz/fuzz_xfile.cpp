// X files through the whole loader: the text reader, meshes, skin information and the animation
// controller, on a device that draws nothing. Any bytes give a hierarchy or a failure code.
#include <d3dx9.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "compat/d3dx9_mesh/fake_device.h"
#include "fuzz/fuzz_support.h"

namespace {

class Allocator : public ID3DXAllocateHierarchy {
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

// Draws every mesh once and moves the animation, as the game does after loading.
void Use(D3DXFRAME* frame) {
  for (; frame; frame = frame->pFrameSibling) {
    for (D3DXMESHCONTAINER* c = frame->pMeshContainer; c; c = c->pNextMeshContainer) {
      ID3DXMesh* mesh = c->MeshData.pMesh;
      DWORD count = 0;
      mesh->GetAttributeTable(nullptr, &count);
      std::vector<D3DXATTRIBUTERANGE> table(count);
      if (count > 0 && SUCCEEDED(mesh->GetAttributeTable(table.data(), &count)))
        for (const D3DXATTRIBUTERANGE& range : table) mesh->DrawSubset(range.AttribId);
    }
    Use(frame->pFrameFirstChild);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static FakeDevice device;
  const std::string path = fuzz::WriteScratch("mesh.x", data, size);
  Allocator allocator;
  D3DXFRAME* root = nullptr;
  ID3DXAnimationController* controller = nullptr;
  if (SUCCEEDED(D3DXLoadMeshHierarchyFromXA(path.c_str(), D3DXMESH_MANAGED, &device, &allocator, nullptr, &root,
                                            &controller))) {
    Use(root);
    if (controller) {
      controller->AdvanceTime(0.5, nullptr);
      controller->Release();
    }
    D3DXFrameDestroy(root, &allocator);
  }
  device.draws.clear();
  return 0;
}
