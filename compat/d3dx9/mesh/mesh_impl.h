// The mesh object behind ID3DXMesh, for the loader and the helpers of this folder.
#pragma once

#include <atomic>
#include <vector>

#include "compat/d3dx9/mesh/d3dx9_mesh.h"
#include "compat/win32/com_object.h"
#include "compat/d3dx9/mesh/mesh_data.h"

namespace compat {

class D3DXMeshImpl final : public ComObject<ID3DXMesh> {
 public:
  D3DXMeshImpl(meshdata::MeshData data, DWORD options, IDirect3DDevice9* device);

  meshdata::MeshData& Data() { return data_; }


  HRESULT DrawSubset(DWORD AttribId) override;
  DWORD GetNumFaces() override { return data_.NumFaces(); }
  DWORD GetNumVertices() override { return data_.NumVertices(); }
  DWORD GetFVF() override { return data_.fvf; }
  DWORD GetNumBytesPerVertex() override { return data_.stride; }
  DWORD GetOptions() override { return options_; }
  HRESULT GetDevice(IDirect3DDevice9** ppDevice) override;
  HRESULT CloneMeshFVF(DWORD Options, DWORD FVF, IDirect3DDevice9* pDevice, ID3DXMesh** ppCloneMesh) override;
  HRESULT GetVertexBuffer(IDirect3DVertexBuffer9** ppVB) override;
  HRESULT LockVertexBuffer(DWORD Flags, void** ppData) override;
  HRESULT UnlockVertexBuffer() override { return D3D_OK; }
  HRESULT LockIndexBuffer(DWORD Flags, void** ppData) override;
  HRESULT UnlockIndexBuffer() override;
  HRESULT GetAttributeTable(D3DXATTRIBUTERANGE* pAttribTable, DWORD* pAttribTableSize) override;
  HRESULT LockAttributeBuffer(DWORD Flags, DWORD** ppData) override;
  HRESULT UnlockAttributeBuffer() override { return D3D_OK; }
  HRESULT OptimizeInplace(DWORD Flags, const DWORD* pAdjacencyIn, DWORD* pAdjacencyOut, DWORD* pFaceRemap,
                          ID3DXBuffer** ppVertexRemap) override;

 private:
  ~D3DXMeshImpl() override;

  meshdata::MeshData data_;
  DWORD options_;
  IDirect3DDevice9* device_;
  std::vector<WORD> indices16_;  // the locked view of a 16-bit index buffer
  std::vector<DWORD> scratch_;   // indices of one subset when there is no attribute table
};

// The implementation behind a mesh of this layer, or NULL for any other object.
D3DXMeshImpl* MeshImplOf(ID3DXBaseMesh* mesh);

}  // namespace compat
