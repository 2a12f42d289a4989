/*
 * Builds and frees the frame and mesh-container objects that D3DX asks for while it loads a frame
 * hierarchy. CreateMeshContainer copies the name, keeps or clones the mesh so that it has normals,
 * copies the materials and loads their textures, and copies the adjacency. It then either
 * optimises a mesh without a skin in place, or hands a skinned one to BuildSkinnedMesh, which
 * clones the drawn mesh from the source mesh and grows the bone buffer shared on m_Object. Once
 * the container exists, any failure or exception goes through DestroyMeshContainer, which copes
 * with a half-built container because its owned pointers start null.
 */
#include <cstdlib>
#include <cstring>
#include <new>

#include "framework/graphics/directx9.h"
#include "framework/graphics/mesh/d3dx_object.h"

namespace {

// Frees the old copy and copies the name; NULL leaves the field as it is.
HRESULT CopyName(LPCSTR name, LPSTR* field) {
  if (!name) return S_OK;
  // The old copy is freed before the allocation, so on E_OUTOFMEMORY the field is left null rather
  // than holding the previous name.
  delete[] *field;
  *field = nullptr;
  const std::size_t len = std::strlen(name);
  char* copy = new (std::nothrow) char[len + 1];
  if (!copy) return E_OUTOFMEMORY;
  std::memcpy(copy, name, len + 1);
  *field = copy;
  return S_OK;
}

}  // namespace

FrameEx::FrameEx() : D3DXFRAME{} {
  D3DXMatrixIdentity(&TransformationMatrix);
  D3DXMatrixIdentity(&CombinedTransformationMatrix);
}

// Every owned pointer and count starts null or zero, so DestroyMeshContainer can run at any stage
// of building; the blend pair defaults to ordinary source-alpha blending.
MeshContainerEx::MeshContainerEx()
    : D3DXMESHCONTAINER{},
      textures(nullptr),
      sourceMesh(nullptr),
      attributeTable(nullptr),
      attributeGroupCount(0),
      boneMatrixPointers(nullptr),
      boneOffsets(nullptr),
      sourceBlend(D3DBLEND_SRCALPHA),
      destBlend(D3DBLEND_INVSRCALPHA),
      loadedMaterials(nullptr),
      sphereCentre(0, 0, 0),
      sphereRadius(0) {}

HRESULT MeshAllocator::CreateFrame(LPCSTR name, D3DXFRAME** newFrame) {
  *newFrame = nullptr;
  FrameEx* frame = new (std::nothrow) FrameEx;
  if (!frame) return E_OUTOFMEMORY;
  if (FAILED(CopyName(name, &frame->Name))) {
    delete frame;
    return E_OUTOFMEMORY;
  }
  *newFrame = frame;
  return S_OK;
}

HRESULT MeshAllocator::CreateMeshContainer(LPCSTR name, const D3DXMESHDATA* meshData, const D3DXMATERIAL* materials,
                                           const D3DXEFFECTINSTANCE*, DWORD materialCount, const DWORD* adjacency,
                                           ID3DXSkinInfo* skinInfo, D3DXMESHCONTAINER** newContainer) {
  *newContainer = nullptr;
  if (meshData->Type != D3DXMESHTYPE_MESH) return E_FAIL;
  ID3DXMesh* mesh = meshData->pMesh;
  // An FVF of 0 means the layout is not given as FVF bits, which the normals test and the clone
  // below depend on.
  if (mesh->GetFVF() == 0) return E_FAIL;

  const DWORD faces = mesh->GetNumFaces();
  MeshContainerEx* container = new (std::nothrow) MeshContainerEx;
  if (!container) return E_OUTOFMEMORY;
  IDirect3DDevice9* device = nullptr;
  // From here on a failure destroys the half-built container; the device reference goes in
  // every case, exceptions (a texture that cannot be loaded) included.
  auto fail = [&](HRESULT hr) {
    DestroyMeshContainer(container);
    if (device) device->Release();
    return hr;
  };
  if (FAILED(CopyName(name, &container->Name))) return fail(E_OUTOFMEMORY);
  container->MeshData.Type = D3DXMESHTYPE_MESH;
  // GetDevice adds a reference, which either fail or the Release at the end gives back.
  if (FAILED(mesh->GetDevice(&device))) return fail(E_FAIL);

  try {
    // A mesh without normals gets computed ones, so that it is drawn lit.
    if (mesh->GetFVF() & D3DFVF_NORMAL) {
      container->MeshData.pMesh = mesh;
      mesh->AddRef();
    } else {
      HRESULT hr = mesh->CloneMeshFVF(mesh->GetOptions(), mesh->GetFVF() | D3DFVF_NORMAL, device,
                                      &container->MeshData.pMesh);
      if (FAILED(hr)) return fail(hr);
      D3DXComputeNormals(container->MeshData.pMesh, nullptr);
    }

    // Zero materials still give one slot, filled below with a default grey, so later loops over
    // NumMaterials always have a slot to read.
    container->NumMaterials = materialCount > 0 ? materialCount : 1;
    const DWORD count = container->NumMaterials;
    container->pMaterials = new (std::nothrow) D3DXMATERIAL[count];
    container->loadedMaterials = new (std::nothrow) D3DMATERIAL9[count];
    container->textures = new (std::nothrow) CD3DSafeTexture[count];
    container->pAdjacency = new (std::nothrow) DWORD[faces * 3];
    if (!container->pMaterials || !container->loadedMaterials || !container->textures || !container->pAdjacency)
      return fail(E_OUTOFMEMORY);
    if (adjacency) std::memcpy(container->pAdjacency, adjacency, sizeof(DWORD) * faces * 3);

    if (materialCount > 0) {
      // The bytewise copy also takes the caller's texture-name pointers; each one is cleared once
      // its texture is loaded, so the container keeps no pointer into the caller's data.
      std::memcpy(container->pMaterials, materials, sizeof(D3DXMATERIAL) * materialCount);
      for (DWORD i = 0; i < materialCount; ++i) {
        D3DXMATERIAL& m = container->pMaterials[i];
        m.MatD3D.Ambient = m.MatD3D.Diffuse;
        if (m.pTextureFilename) {
          // Throws on a texture that cannot be loaded; the catch below destroys the container and
          // rethrows.
          CDirectX9::CreateTexture(m.pTextureFilename, &container->textures[i]);
          m.pTextureFilename = nullptr;
        }
        container->loadedMaterials[i] = m.MatD3D;
      }
    } else {
      D3DXMATERIAL& m = container->pMaterials[0];
      m = D3DXMATERIAL{};
      m.MatD3D.Diffuse = D3DCOLORVALUE{0.5f, 0.5f, 0.5f, 0.0f};
      m.MatD3D.Ambient = m.MatD3D.Diffuse;
      m.MatD3D.Specular = m.MatD3D.Diffuse;
      container->loadedMaterials[0] = m.MatD3D;
    }

    if (skinInfo) {
      container->pSkinInfo = skinInfo;
      skinInfo->AddRef();
      // At this point the source and the drawn mesh are one object holding two references;
      // BuildSkinnedMesh releases the drawn one and clones a fresh copy from the source.
      container->sourceMesh = container->MeshData.pMesh;
      container->sourceMesh->AddRef();
      // A skin loaded without normals describes the vertices before normals were added; skinning
      // reads the source mesh, so the skin must know its layout.
      if (skinInfo->GetFVF() != container->sourceMesh->GetFVF()) skinInfo->SetFVF(container->sourceMesh->GetFVF());
      const DWORD bones = skinInfo->GetNumBones();
      container->boneOffsets = new (std::nothrow) D3DXMATRIX[bones];
      if (!container->boneOffsets) return fail(E_OUTOFMEMORY);
      for (DWORD i = 0; i < bones; ++i) container->boneOffsets[i] = *skinInfo->GetBoneOffsetMatrix(i);
      HRESULT hr = BuildSkinnedMesh(container);
      if (FAILED(hr)) return fail(hr);
    } else {
      container->MeshData.pMesh->OptimizeInplace(D3DXMESHOPT_COMPACT | D3DXMESHOPT_ATTRSORT | D3DXMESHOPT_VERTEXCACHE,
                                                 adjacency, nullptr, nullptr, nullptr);
    }
  } catch (...) {
    // fail releases the container and the device, then the same exception, such as the
    // texture-loading text, goes on to the caller.
    fail(E_FAIL);
    throw;
  }
  device->Release();
  *newContainer = container;
  return S_OK;
}

// Replaces the drawn mesh with a managed clone of the source mesh on g_Device, reads its attribute
// table, and makes sure the shared bone buffer has room for one matrix per bone.
HRESULT MeshAllocator::BuildSkinnedMesh(MeshContainerEx* container) {
  if (!container->pSkinInfo) return S_OK;
  if (container->MeshData.pMesh) {
    container->MeshData.pMesh->Release();
    container->MeshData.pMesh = nullptr;
  }
  HRESULT hr = container->sourceMesh->CloneMeshFVF(D3DXMESH_MANAGED, container->sourceMesh->GetFVF(), g_Device,
                                                   &container->MeshData.pMesh);
  if (FAILED(hr)) return hr;
  // The first call, with a null table, only fills in the group count; the second fills a table of
  // that size.
  hr = container->MeshData.pMesh->GetAttributeTable(nullptr, &container->attributeGroupCount);
  if (FAILED(hr)) return hr;
  container->attributeTable = new (std::nothrow) D3DXATTRIBUTERANGE[container->attributeGroupCount];
  if (!container->attributeTable) return E_OUTOFMEMORY;
  hr = container->MeshData.pMesh->GetAttributeTable(container->attributeTable, &container->attributeGroupCount);
  if (FAILED(hr)) return hr;
  const DWORD bones = container->pSkinInfo->GetNumBones();
  // The buffer only grows: 30 bones against a capacity of 20 allocate 30 × 64 = 1920 bytes on a
  // 16-byte boundary, and a later mesh with 12 bones keeps the 30-matrix buffer.
  if (bones > m_Object->m_BoneCapacity) {
    void* buffer = std::aligned_alloc(16, sizeof(D3DXMATRIX) * bones);
    if (!buffer) return E_OUTOFMEMORY;
    std::free(m_Object->m_BoneBuffer);
    m_Object->m_BoneBuffer = new (buffer) D3DXMATRIX[bones];
    m_Object->m_BoneCapacity = bones;
  }
  return S_OK;
}

HRESULT MeshAllocator::DestroyFrame(D3DXFRAME* frame) {
  delete[] frame->Name;
  delete static_cast<FrameEx*>(frame);
  return S_OK;
}

// Copes with a container at any stage of building, since each release is guarded and each delete
// may act on a null pointer.
HRESULT MeshAllocator::DestroyMeshContainer(D3DXMESHCONTAINER* base) {
  auto* c = static_cast<MeshContainerEx*>(base);
  delete[] c->Name;
  if (c->MeshData.pMesh) c->MeshData.pMesh->Release();
  delete[] c->pMaterials;
  delete[] c->loadedMaterials;
  delete[] c->pAdjacency;
  if (c->pSkinInfo) c->pSkinInfo->Release();
  if (c->textures) {
    // Textures go through CDirectX9::ReleaseTexture, which also clears a stage slot still bound to
    // the same entry; NumMaterials is the length of the textures array.
    for (DWORD i = 0; i < c->NumMaterials; ++i) CDirectX9::ReleaseTexture(&c->textures[i]);
    delete[] c->textures;
  }
  if (c->sourceMesh) c->sourceMesh->Release();
  delete[] c->attributeTable;
  delete[] c->boneMatrixPointers;
  delete[] c->boneOffsets;
  delete c;
  return S_OK;
}
