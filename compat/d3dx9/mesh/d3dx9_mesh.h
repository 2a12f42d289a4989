// Meshes of the utility library: the mesh interface, the buffer interface, skin information and
// the geometry helpers. Meshes keep their vertices, indices and attributes in ordinary memory, so
// they can be made on any thread; DrawSubset hands the triangles of one attribute to the device
// with the mesh's vertex format, under whatever state the device holds.
#pragma once

#include <d3d9.h>

#include "compat/d3dx9/d3dx9_math.h"

struct ID3DXMesh;
struct ID3DXBaseMesh;
struct ID3DXSkinInfo;
using LPD3DXMESH = ID3DXMesh*;
using LPD3DXBASEMESH = ID3DXBaseMesh*;
using LPD3DXSKININFO = ID3DXSkinInfo*;

// Mesh options. MANAGED is what the game passes; 32BIT meshes index with 32-bit values.
constexpr DWORD D3DXMESH_32BIT = 0x001;
constexpr DWORD D3DXMESH_SYSTEMMEM = 0x110;
constexpr DWORD D3DXMESH_MANAGED = 0x220;

// OptimizeInplace flags.
constexpr DWORD D3DXMESHOPT_COMPACT = 0x01000000;
constexpr DWORD D3DXMESHOPT_ATTRSORT = 0x02000000;
constexpr DWORD D3DXMESHOPT_VERTEXCACHE = 0x04000000;
constexpr DWORD D3DXMESHOPT_STRIPREORDER = 0x08000000;

struct D3DXATTRIBUTERANGE {
  DWORD AttribId;
  DWORD FaceStart;
  DWORD FaceCount;
  DWORD VertexStart;
  DWORD VertexCount;
};
using LPD3DXATTRIBUTERANGE = D3DXATTRIBUTERANGE*;

// A block of bytes: error texts of the effect compiler, adjacency and remap outputs.
struct ID3DXBuffer : IUnknown {
  virtual void* GetBufferPointer() = 0;
  virtual DWORD GetBufferSize() = 0;
};
using LPD3DXBUFFER = ID3DXBuffer*;
HRESULT D3DXCreateBuffer(DWORD NumBytes, ID3DXBuffer** ppBuffer);

struct ID3DXBaseMesh : IUnknown {
  // Draws the faces whose attribute is AttribId as a triangle list with the mesh's FVF (set on
  // the device directly) and the device's current state. No faces: nothing is drawn.
  virtual HRESULT DrawSubset(DWORD AttribId) = 0;
  virtual DWORD GetNumFaces() = 0;
  virtual DWORD GetNumVertices() = 0;
  virtual DWORD GetFVF() = 0;
  virtual DWORD GetNumBytesPerVertex() = 0;
  virtual DWORD GetOptions() = 0;
  // The device the mesh draws on, referenced.
  virtual HRESULT GetDevice(IDirect3DDevice9** ppDevice) = 0;
  // A copy in another vertex format: shared elements copied, new ones zero; indices,
  // attributes and the attribute table copied.
  virtual HRESULT CloneMeshFVF(DWORD Options, DWORD FVF, IDirect3DDevice9* pDevice, ID3DXMesh** ppCloneMesh) = 0;
  // A buffer object viewing the same vertices as LockVertexBuffer.
  virtual HRESULT GetVertexBuffer(IDirect3DVertexBuffer9** ppVB) = 0;
  // The vertices in the FVF layout; writes show in the next draw.
  virtual HRESULT LockVertexBuffer(DWORD Flags, void** ppData) = 0;
  virtual HRESULT UnlockVertexBuffer() = 0;
  // 16-bit indices, or 32-bit with D3DXMESH_32BIT; three per face.
  virtual HRESULT LockIndexBuffer(DWORD Flags, void** ppData) = 0;
  virtual HRESULT UnlockIndexBuffer() = 0;
  // With a NULL table only the count is written.
  virtual HRESULT GetAttributeTable(D3DXATTRIBUTERANGE* pAttribTable, DWORD* pAttribTableSize) = 0;
};

struct ID3DXMesh : ID3DXBaseMesh {
  // One attribute id per face.
  virtual HRESULT LockAttributeBuffer(DWORD Flags, DWORD** ppData) = 0;
  virtual HRESULT UnlockAttributeBuffer() = 0;
  // ATTRSORT sorts faces by attribute (stable) and builds the attribute table; COMPACT drops
  // unused vertices; both renumber vertices by first use. The adjacency input is not needed;
  // the outputs (adjacency, face remap, vertex remap) are written when asked for.
  virtual HRESULT OptimizeInplace(DWORD Flags, const DWORD* pAdjacencyIn, DWORD* pAdjacencyOut, DWORD* pFaceRemap,
                                  ID3DXBuffer** ppVertexRemap) = 0;
};

HRESULT D3DXCreateMeshFVF(DWORD NumFaces, DWORD NumVertices, DWORD Options, DWORD FVF, IDirect3DDevice9* pDevice,
                          ID3DXMesh** ppMesh);

// Bones of a skinned mesh: names, offset matrices and per-vertex weights.
struct ID3DXSkinInfo : IUnknown {
  virtual DWORD GetNumBones() = 0;
  virtual LPCSTR GetBoneName(DWORD Bone) = 0;
  virtual HRESULT SetBoneName(DWORD Bone, LPCSTR pName) = 0;
  virtual D3DXMATRIX* GetBoneOffsetMatrix(DWORD Bone) = 0;
  virtual HRESULT SetBoneOffsetMatrix(DWORD Bone, const D3DXMATRIX* pBoneTransform) = 0;
  virtual DWORD GetNumBoneInfluences(DWORD Bone) = 0;
  virtual HRESULT GetBoneInfluence(DWORD Bone, DWORD* pVertices, FLOAT* pWeights) = 0;
  virtual HRESULT SetBoneInfluence(DWORD Bone, DWORD NumInfluences, const DWORD* pVertices, const FLOAT* pWeights) = 0;
  virtual DWORD GetFVF() = 0;
  // The vertex layout UpdateSkinnedMesh reads and writes (a mesh cloned into another format
  // needs its skin told).
  virtual HRESULT SetFVF(DWORD FVF) = 0;
  virtual DWORD GetNumVertices() = 0;
  // Software skinning between two vertex arrays in the skin's FVF: for every vertex with
  // weights, position = Σ w·(p × bone), normal = Σ w·(n × bone's 3×3) (not renormalised);
  // every other element is copied. A vertex without weights is copied unchanged. Inverse
  // transposes, when given, transform the normals in place of the bone matrices.
  virtual HRESULT UpdateSkinnedMesh(const D3DXMATRIX* pBoneTransforms, const D3DXMATRIX* pBoneInvTransposeTransforms,
                                    const void* pVerticesSrc, void* pVerticesDst) = 0;
};

HRESULT D3DXCreateSkinInfoFVF(DWORD NumVertices, DWORD FVF, DWORD NumBones, ID3DXSkinInfo** ppSkinInfo);

// Bytes per vertex of an FVF code.
UINT D3DXGetFVFVertexSize(DWORD FVF);
// Per-vertex normals: the normalised sum of the normals of the faces that use each vertex,
// clockwise faces being the front. The adjacency is not needed.
HRESULT D3DXComputeNormals(ID3DXBaseMesh* pMesh, const DWORD* pAdjacency);
// Centre = mean of the positions, radius = the largest distance from it. dwStride is the
// distance between positions in bytes.
HRESULT D3DXComputeBoundingSphere(const D3DXVECTOR3* pFirstPosition, DWORD NumVertices, DWORD dwStride,
                                  D3DXVECTOR3* pCenter, FLOAT* pRadius);
// A sphere about the origin with position and normal, Slices around y and Stacks from top to
// bottom.
HRESULT D3DXCreateSphere(IDirect3DDevice9* pDevice, FLOAT Radius, UINT Slices, UINT Stacks, ID3DXMesh** ppMesh,
                         ID3DXBuffer** ppAdjacency);
