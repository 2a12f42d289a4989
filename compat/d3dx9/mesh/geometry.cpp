/*
 * Implements several D3DX mesh helpers over the shared mesh data: vertex size from an FVF, normals
 * for an existing mesh, a bounding sphere from strided positions, and a generated sphere mesh.
 * Each checks its arguments, then either passes the work to meshdata routines or computes the
 * result directly. The sphere builder fills a MeshData with vertices, indices and attributes,
 * sorts it by attribute, optionally derives adjacency from it, and then moves the data into a new
 * mesh object.
 */
#include <cmath>
#include <cstring>

#include "compat/d3dx9/mesh/d3dx9_mesh.h"
#include "compat/d3dx9/mesh/mesh_impl.h"

UINT D3DXGetFVFVertexSize(DWORD FVF) { return compat::meshdata::FvfVertexSize(FVF); }

HRESULT D3DXComputeNormals(ID3DXBaseMesh* pMesh, const DWORD*) {
  compat::D3DXMeshImpl* mesh = compat::MeshImplOf(pMesh);
  // Normals are written into the mesh's own vertices, so its FVF must already carry a normal; the
  // adjacency argument is ignored.
  if (!mesh || !(mesh->GetFVF() & D3DFVF_NORMAL)) return D3DERR_INVALIDCALL;
  compat::meshdata::ComputeNormals(mesh->Data());
  return D3D_OK;
}

HRESULT D3DXComputeBoundingSphere(const D3DXVECTOR3* pFirstPosition, DWORD NumVertices, DWORD dwStride,
                                  D3DXVECTOR3* pCenter, FLOAT* pRadius) {
  // Each position is read as three floats at the start of its stride, so strides under 12 bytes
  // are refused; memcpy allows unaligned positions.
  if (!pFirstPosition || !pCenter || !pRadius || dwStride < 12) return D3DERR_INVALIDCALL;
  const BYTE* base = reinterpret_cast<const BYTE*>(pFirstPosition);
  auto at = [&](DWORD i) {
    float p[3];
    std::memcpy(p, base + static_cast<std::size_t>(i) * dwStride, 12);
    return D3DXVECTOR3(p[0], p[1], p[2]);
  };
  // The center is the mean position, summed in double, and the radius is the distance to the
  // farthest vertex; with zero vertices the center is the origin and the radius 0.
  double sum[3] = {0, 0, 0};
  for (DWORD i = 0; i < NumVertices; ++i) {
    D3DXVECTOR3 p = at(i);
    sum[0] += p.x;
    sum[1] += p.y;
    sum[2] += p.z;
  }
  D3DXVECTOR3 c(0, 0, 0);
  if (NumVertices) {
    c = D3DXVECTOR3(static_cast<float>(sum[0] / NumVertices), static_cast<float>(sum[1] / NumVertices),
                    static_cast<float>(sum[2] / NumVertices));
  }
  float r2 = 0;
  for (DWORD i = 0; i < NumVertices; ++i) {
    D3DXVECTOR3 d = at(i) - c;
    r2 = std::max(r2, d.x * d.x + d.y * d.y + d.z * d.z);
  }
  *pCenter = c;
  *pRadius = std::sqrt(r2);
  return D3D_OK;
}

HRESULT D3DXCreateSphere(IDirect3DDevice9* pDevice, FLOAT Radius, UINT Slices, UINT Stacks, ID3DXMesh** ppMesh,
                         ID3DXBuffer** ppAdjacency) {
  if (ppAdjacency) *ppAdjacency = nullptr;
  if (!ppMesh) return D3DERR_INVALIDCALL;
  *ppMesh = nullptr;
  if (!pDevice || Radius < 0 || Slices < 2 || Stacks < 2) return D3DERR_INVALIDCALL;
  compat::meshdata::MeshData d;
  d.fvf = D3DFVF_XYZ | D3DFVF_NORMAL;
  d.stride = 24;
  auto push = [&](float nx, float ny, float nz) {
    const float v[6] = {nx * Radius, ny * Radius, nz * Radius, nx, ny, nz};
    const std::size_t at = d.vertices.size();
    d.vertices.resize(at + sizeof v);
    std::memcpy(d.vertices.data() + at, v, sizeof v);
  };
  // Top pole, rings from the top down, bottom pole.
  push(0, 1, 0);
  for (UINT st = 1; st < Stacks; ++st) {
    const float phi = D3DX_PI * st / Stacks;
    for (UINT sl = 0; sl < Slices; ++sl) {
      const float theta = 2 * D3DX_PI * sl / Slices;
      push(std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta));
    }
  }
  push(0, -1, 0);
  // Vertex 0 is the top pole, each ring holds Slices vertices, and the bottom pole comes last:
  // with Slices 4 and Stacks 3, rings are 1..4 and 5..8, bottom is 9, and ring(2,4) wraps to 5.
  const DWORD bottom = 1 + (Stacks - 1) * Slices;
  auto ring = [&](UINT st, UINT sl) { return 1 + (st - 1) * Slices + (sl % Slices); };
  auto tri = [&](DWORD a, DWORD b, DWORD c) {
    d.indices.insert(d.indices.end(), {a, b, c});
    d.attributes.push_back(0);
  };
  // Clockwise from outside: theta grows from +x towards +z.
  for (UINT sl = 0; sl < Slices; ++sl) tri(0, ring(1, sl + 1), ring(1, sl));
  // Each quad between rings st and st+1 becomes two triangles; the modulo in ring closes the seam
  // at the last slice.
  for (UINT st = 1; st + 1 < Stacks; ++st)
    for (UINT sl = 0; sl < Slices; ++sl) {
      tri(ring(st, sl), ring(st, sl + 1), ring(st + 1, sl));
      tri(ring(st, sl + 1), ring(st + 1, sl + 1), ring(st + 1, sl));
    }
  for (UINT sl = 0; sl < Slices; ++sl) tri(bottom, ring(Stacks - 1, sl), ring(Stacks - 1, sl + 1));
  compat::meshdata::Optimize(d, compat::meshdata::kOptAttrSort);
  if (ppAdjacency) {
    auto adj = compat::meshdata::ComputeAdjacency(d);
    // Adjacency entries are DWORDs, hence four bytes each.
    D3DXCreateBuffer(static_cast<DWORD>(adj.size() * 4), ppAdjacency);
    std::memcpy((*ppAdjacency)->GetBufferPointer(), adj.data(), adj.size() * 4);
  }
  *ppMesh = new compat::D3DXMeshImpl(std::move(d), D3DXMESH_MANAGED, pDevice);
  return D3D_OK;
}
