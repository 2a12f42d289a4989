// X files through the whole loader: the text reader, meshes, skin information and the animation
// controller, on a device that draws nothing, and the materials' picture names through the
// resolution the texture list keys its entries by. Any bytes give a hierarchy or a failure code.
#include <d3dx9.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "compat/d3dx9_mesh/fake_device.h"
#include "compat/d3dx9_mesh/plain_allocator.h"
#include "fuzz/fuzz_support.h"

namespace {

// Keeps what PlainAllocator keeps, after looking up each material's picture as the game's
// allocator does before it loads one (however long or deep the name).
class NamingAllocator : public PlainAllocator {
 public:
  HRESULT CreateMeshContainer(LPCSTR name, const D3DXMESHDATA* data, const D3DXMATERIAL* materials,
                              const D3DXEFFECTINSTANCE* effects, DWORD numMaterials, const DWORD* adjacency,
                              ID3DXSkinInfo* skin, D3DXMESHCONTAINER** out) override {
    for (DWORD i = 0; materials && i < numMaterials; ++i)
      if (materials[i].pTextureFilename) std::free(_fullpath(nullptr, materials[i].pTextureFilename, 0));
    return PlainAllocator::CreateMeshContainer(name, data, materials, effects, numMaterials, adjacency, skin, out);
  }
};

// Draws every mesh once and moves the animation, as the game does after loading. The frames
// wait on a stack of their own: a hierarchy may be as wide and as deep as the loader allows.
void Use(D3DXFRAME* root) {
  std::vector<D3DXFRAME*> stack;
  if (root) stack.push_back(root);
  while (!stack.empty()) {
    D3DXFRAME* frame = stack.back();
    stack.pop_back();
    for (D3DXMESHCONTAINER* c = frame->pMeshContainer; c; c = c->pNextMeshContainer) {
      ID3DXMesh* mesh = c->MeshData.pMesh;
      DWORD count = 0;
      mesh->GetAttributeTable(nullptr, &count);
      std::vector<D3DXATTRIBUTERANGE> table(count);
      if (count > 0 && SUCCEEDED(mesh->GetAttributeTable(table.data(), &count)))
        for (const D3DXATTRIBUTERANGE& range : table) mesh->DrawSubset(range.AttribId);
    }
    if (frame->pFrameSibling) stack.push_back(frame->pFrameSibling);
    if (frame->pFrameFirstChild) stack.push_back(frame->pFrameFirstChild);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static FakeDevice device;
  const std::string path = fuzz::WriteScratch("mesh.x", data, size);
  NamingAllocator allocator;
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
