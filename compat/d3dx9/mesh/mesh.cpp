/*
 * Implements the mesh object over an in-memory MeshData. It draws a subset through an active
 * effect pass or the device's user-pointer indexed draw. It locks vertex, index and attribute
 * storage in place, clones into another vertex format and optimises. Locks return pointers into
 * the MeshData itself, so writes take effect at once; only 16-bit index locks go through a copy
 * that is written back on unlock. The file also provides a plain byte buffer and
 * D3DXCreateMeshFVF, which makes a zero-filled mesh.
 */
#include "compat/d3dx9/mesh/mesh_impl.h"
#include "compat/win32/com_object.h"

#include "compat/d3dx9/mesh/effect_pass.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace compat {

namespace {

// A vertex buffer object that views a mesh's vertices; it keeps the mesh alive.
class MeshVertexBuffer final : public compat::ComObject<IDirect3DVertexBuffer9> {
 public:
  // The AddRef here and the Release in the destructor keep the mesh alive for as long as the view
  // exists.
  explicit MeshVertexBuffer(D3DXMeshImpl* mesh) : mesh_(mesh) { mesh_->AddRef(); }

  HRESULT GetDevice(IDirect3DDevice9** ppDevice) override { return mesh_->GetDevice(ppDevice); }
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
  // offset and size are in bytes, and a size of 0 means up to the end. With 240 bytes of vertices,
  // Lock(200, 48) fails because 248 > 240.
  HRESULT Lock(UINT offset, UINT size, void** ppbData, DWORD flags) override {
    void* p = nullptr;
    HRESULT hr = mesh_->LockVertexBuffer(flags, &p);
    if (FAILED(hr)) return hr;
    const std::size_t total = mesh_->Data().vertices.size();
    if (offset > total || (size && offset + size > total)) return D3DERR_INVALIDCALL;
    *ppbData = static_cast<BYTE*>(p) + offset;
    return D3D_OK;
  }
  HRESULT Unlock() override { return mesh_->UnlockVertexBuffer(); }
  HRESULT GetDesc(D3DVERTEXBUFFER_DESC* pDesc) override {
    if (!pDesc) return D3DERR_INVALIDCALL;
    *pDesc = D3DVERTEXBUFFER_DESC{};
    pDesc->Format = D3DFMT_VERTEXDATA;
    pDesc->Type = D3DRTYPE_VERTEXBUFFER;
    pDesc->Pool = D3DPOOL_MANAGED;
    // Size is the byte length of all vertices.
    pDesc->Size = static_cast<UINT>(mesh_->Data().vertices.size());
    pDesc->FVF = mesh_->GetFVF();
    return D3D_OK;
  }

 private:
  ~MeshVertexBuffer() { mesh_->Release(); }
  D3DXMeshImpl* mesh_;
};

}  // namespace

// Holds a device reference for its whole life; device may be null.
D3DXMeshImpl::D3DXMeshImpl(meshdata::MeshData data, DWORD options, IDirect3DDevice9* device)
    : data_(std::move(data)), options_(options), device_(device) {
  if (device_) device_->AddRef();
}

D3DXMeshImpl::~D3DXMeshImpl() {
  if (device_) device_->Release();
}


// With an attribute table, the range is found by binary search. Without one, the matching faces
// are gathered into scratch_. An attribute that has no faces returns D3D_OK and draws nothing.
HRESULT D3DXMeshImpl::DrawSubset(DWORD AttribId) {
  if (!device_) return D3DERR_INVALIDCALL;
  const DWORD* indices = nullptr;
  UINT faces = 0, minVertex = 0, numVertices = 0;
  if (!data_.table.empty()) {
    // The table is built from faces sorted by attribute, so its ranges are in attribute order.
    auto it = std::lower_bound(data_.table.begin(), data_.table.end(), AttribId,
                               [](const meshdata::AttributeRange& r, DWORD id) { return r.attribId < id; });
    if (it == data_.table.end() || it->attribId != AttribId || it->faceCount == 0) return D3D_OK;
    // faceStart is widened before multiplying so the index offset cannot wrap.
    indices = &data_.indices[static_cast<std::size_t>(it->faceStart) * 3];
    faces = it->faceCount;
    minVertex = it->vertexStart;
    numVertices = it->vertexCount;
  } else {
    // scratch_ is reused across calls; indices points into it until the draw returns.
    scratch_.clear();
    // lo and hi span the vertices referenced. For faces using 4, 7 and 5, minVertex is 4 and
    // numVertices is 4.
    UINT lo = UINT32_MAX, hi = 0;
    for (DWORD f = 0; f < data_.NumFaces(); ++f) {
      if (data_.attributes[f] != AttribId) continue;
      for (int k = 0; k < 3; ++k) {
        DWORD v = data_.indices[f * 3 + k];
        scratch_.push_back(v);
        lo = std::min<UINT>(lo, v);
        hi = std::max<UINT>(hi, v);
      }
    }
    if (scratch_.empty()) return D3D_OK;
    indices = scratch_.data();
    faces = static_cast<UINT>(scratch_.size() / 3);
    minVertex = lo;
    numVertices = hi - lo + 1;
  }
  if (EffectPass* pass = ActiveEffectPass())
    return pass->DrawTriangles(device_, data_, indices, faces, minVertex, numVertices);
  HRESULT hr = device_->SetFVF(data_.fvf);
  if (FAILED(hr)) return hr;
  // MeshData always stores 32-bit indices, whatever the mesh options say.
  return device_->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, minVertex, numVertices, faces, indices, D3DFMT_INDEX32,
                                         data_.vertices.data(), data_.stride);
}

HRESULT D3DXMeshImpl::GetDevice(IDirect3DDevice9** ppDevice) {
  if (!ppDevice) return D3DERR_INVALIDCALL;
  *ppDevice = device_;
  // *ppDevice has already been set (to null) when this fails.
  if (!device_) return D3DERR_INVALIDCALL;
  device_->AddRef();
  return D3D_OK;
}

// Rejects formats that cannot be laid out or that have no position, and rejects a 16-bit clone of
// more than 0xFFFF vertices. The clone uses pDevice, not this mesh's device, and keeps the
// attribute table.
HRESULT D3DXMeshImpl::CloneMeshFVF(DWORD Options, DWORD FVF, IDirect3DDevice9* pDevice, ID3DXMesh** ppCloneMesh) {
  if (!ppCloneMesh) return D3DERR_INVALIDCALL;
  *ppCloneMesh = nullptr;
  if (!pDevice || meshdata::FvfVertexSize(FVF) == 0 || !(FVF & D3DFVF_POSITION_MASK)) return D3DERR_INVALIDCALL;
  if (!(Options & D3DXMESH_32BIT) && data_.NumVertices() > 0xFFFF) return D3DERR_INVALIDCALL;
  *ppCloneMesh = new D3DXMeshImpl(meshdata::ConvertFvf(data_, FVF), Options, pDevice);
  return D3D_OK;
}

HRESULT D3DXMeshImpl::GetVertexBuffer(IDirect3DVertexBuffer9** ppVB) {
  if (!ppVB) return D3DERR_INVALIDCALL;
  *ppVB = new MeshVertexBuffer(this);
  return D3D_OK;
}

HRESULT D3DXMeshImpl::LockVertexBuffer(DWORD, void** ppData) {
  if (!ppData) return D3DERR_INVALIDCALL;
  *ppData = data_.vertices.data();
  return D3D_OK;
}

HRESULT D3DXMeshImpl::LockIndexBuffer(DWORD, void** ppData) {
  if (!ppData) return D3DERR_INVALIDCALL;
  if (options_ & D3DXMESH_32BIT) {
    *ppData = data_.indices.data();
  } else {
    // Each index is narrowed to 16 bits in a copy; writes reach the mesh only through
    // UnlockIndexBuffer.
    indices16_.assign(data_.indices.begin(), data_.indices.end());
    *ppData = indices16_.data();
  }
  return D3D_OK;
}

HRESULT D3DXMeshImpl::UnlockIndexBuffer() {
  // Writes back only when a 16-bit copy is present with the same length; clearing it makes a
  // second unlock do nothing.
  if (!(options_ & D3DXMESH_32BIT) && indices16_.size() == data_.indices.size()) {
    std::copy(indices16_.begin(), indices16_.end(), data_.indices.begin());
    indices16_.clear();
  }
  return D3D_OK;
}

HRESULT D3DXMeshImpl::GetAttributeTable(D3DXATTRIBUTERANGE* pAttribTable, DWORD* pAttribTableSize) {
  if (!pAttribTableSize) return D3DERR_INVALIDCALL;
  // A null pAttribTable only asks for the size; otherwise the caller must provide room for every
  // range.
  if (pAttribTable) {
    for (std::size_t i = 0; i < data_.table.size(); ++i) {
      const auto& r = data_.table[i];
      pAttribTable[i] = D3DXATTRIBUTERANGE{r.attribId, r.faceStart, r.faceCount, r.vertexStart, r.vertexCount};
    }
  }
  *pAttribTableSize = static_cast<DWORD>(data_.table.size());
  return D3D_OK;
}

HRESULT D3DXMeshImpl::LockAttributeBuffer(DWORD, DWORD** ppData) {
  if (!ppData) return D3DERR_INVALIDCALL;
  // Writing attributes makes the table stale; the next ATTRSORT rebuilds it.
  *ppData = data_.attributes.data();
  return D3D_OK;
}

HRESULT D3DXMeshImpl::OptimizeInplace(DWORD Flags, const DWORD*, DWORD* pAdjacencyOut, DWORD* pFaceRemap,
                                      ID3DXBuffer** ppVertexRemap) {
  if (ppVertexRemap) *ppVertexRemap = nullptr;
  const DWORD faces = data_.NumFaces();
  // pFaceRemap[i] is the old face now at position i; without ATTRSORT it is the identity.
  // Attributes [1, 0, 1] give [1, 0, 2]. It is computed before Optimize reorders the faces.
  if (pFaceRemap) {
    // ATTRSORT is stable, so the new face order is the old order grouped by attribute.
    std::vector<DWORD> order(faces);
    std::iota(order.begin(), order.end(), 0u);
    if (Flags & D3DXMESHOPT_ATTRSORT)
      std::stable_sort(order.begin(), order.end(),
                       [&](DWORD a, DWORD b) { return data_.attributes[a] < data_.attributes[b]; });
    std::copy(order.begin(), order.end(), pFaceRemap);
  }
  std::vector<std::uint32_t> remap;
  // remap receives the old index of each new vertex.
  meshdata::Optimize(data_, Flags, &remap);
  if (pAdjacencyOut) {
    // Adjacency is recomputed from the optimised data; the adjacency passed in is ignored.
    std::vector<std::uint32_t> adj = meshdata::ComputeAdjacency(data_);
    std::copy(adj.begin(), adj.end(), pAdjacencyOut);
  }
  if (ppVertexRemap) {
    HRESULT hr = D3DXCreateBuffer(static_cast<DWORD>(remap.size() * sizeof(DWORD)), ppVertexRemap);
    if (FAILED(hr)) return hr;
    std::memcpy((*ppVertexRemap)->GetBufferPointer(), remap.data(), remap.size() * sizeof(DWORD));
  }
  return D3D_OK;
}

// Null for any mesh that is not a D3DXMeshImpl.
D3DXMeshImpl* MeshImplOf(ID3DXBaseMesh* mesh) { return dynamic_cast<D3DXMeshImpl*>(mesh); }

}  // namespace compat

namespace {

// A fixed-size byte buffer; its bytes start at zero.
class Buffer final : public compat::ComObject<ID3DXBuffer> {
 public:
  explicit Buffer(DWORD size) : bytes_(size) {}
  void* GetBufferPointer() override { return bytes_.data(); }
  DWORD GetBufferSize() override { return static_cast<DWORD>(bytes_.size()); }

 private:
  std::vector<BYTE> bytes_;
};

}  // namespace

HRESULT D3DXCreateBuffer(DWORD NumBytes, ID3DXBuffer** ppBuffer) {
  if (!ppBuffer) return D3DERR_INVALIDCALL;
  *ppBuffer = new Buffer(NumBytes);
  return D3D_OK;
}

// Every vertex byte, index and attribute starts at zero, and the table is empty, so DrawSubset
// scans the faces.
HRESULT D3DXCreateMeshFVF(DWORD NumFaces, DWORD NumVertices, DWORD Options, DWORD FVF, IDirect3DDevice9* pDevice,
                          ID3DXMesh** ppMesh) {
  if (!ppMesh) return D3DERR_INVALIDCALL;
  *ppMesh = nullptr;
  const UINT stride = compat::meshdata::FvfVertexSize(FVF);
  if (!pDevice || NumFaces == 0 || NumVertices == 0 || stride == 0 || !(FVF & D3DFVF_POSITION_MASK))
    return D3DERR_INVALIDCALL;
  if (!(Options & D3DXMESH_32BIT) && NumVertices > 0xFFFF) return D3DERR_INVALIDCALL;
  compat::meshdata::MeshData d;
  d.fvf = FVF;
  d.stride = stride;
  d.vertices.assign(static_cast<std::size_t>(NumVertices) * stride, 0);
  d.indices.assign(static_cast<std::size_t>(NumFaces) * 3, 0);
  d.attributes.assign(NumFaces, 0);
  *ppMesh = new compat::D3DXMeshImpl(std::move(d), Options, pDevice);
  return D3D_OK;
}
