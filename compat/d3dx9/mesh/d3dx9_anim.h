// Frame hierarchies from X files and their animation: the frame and mesh-container records, the
// allocator interface the program implements, the X-file hierarchy loader, the frame helpers, and
// the animation controller with its animation sets.
//
// Animation time: a track's position is in seconds of the set, and a set from an X file runs its
// keys at the file's AnimTicksPerSecond (4800 when the file gives none), looping over its period
// (its last key time). AdvanceTime writes, for every registered frame that an enabled track with
// a weight above 0 animates, the blend of those tracks (see compat/d3dx9/mesh/animation_keys.h);
// frames no such track animates keep their matrix.
#pragma once

#include "compat/d3dx9/mesh/d3dx9_mesh.h"

struct ID3DXAnimationSet;
struct ID3DXAnimationController;
struct ID3DXAnimationCallbackHandler;
struct ID3DXLoadUserData;
struct ID3DXPMesh;
struct ID3DXPatchMesh;
using LPD3DXANIMATIONSET = ID3DXAnimationSet*;
using LPD3DXANIMATIONCONTROLLER = ID3DXAnimationController*;

enum D3DXMESHDATATYPE : DWORD {
  D3DXMESHTYPE_MESH = 1,
  D3DXMESHTYPE_PMESH = 2,
  D3DXMESHTYPE_PATCHMESH = 3,
};

struct D3DXMESHDATA {
  D3DXMESHDATATYPE Type;
  union {
    ID3DXMesh* pMesh;
    ID3DXPMesh* pPMesh;
    ID3DXPatchMesh* pPatchMesh;
  };
};

struct D3DXMATERIAL {
  D3DMATERIAL9 MatD3D;
  LPSTR pTextureFilename;
};
using LPD3DXMATERIAL = D3DXMATERIAL*;

struct D3DXEFFECTDEFAULT;
struct D3DXEFFECTINSTANCE {
  LPSTR pEffectFilename;
  DWORD NumDefaults;
  D3DXEFFECTDEFAULT* pDefaults;
};

struct D3DXMESHCONTAINER {
  LPSTR Name;
  D3DXMESHDATA MeshData;
  D3DXMATERIAL* pMaterials;
  D3DXEFFECTINSTANCE* pEffects;
  DWORD NumMaterials;
  DWORD* pAdjacency;
  ID3DXSkinInfo* pSkinInfo;
  D3DXMESHCONTAINER* pNextMeshContainer;
};
using LPD3DXMESHCONTAINER = D3DXMESHCONTAINER*;

struct D3DXFRAME {
  LPSTR Name;
  D3DXMATRIX TransformationMatrix;
  D3DXMESHCONTAINER* pMeshContainer;
  D3DXFRAME* pFrameSibling;
  D3DXFRAME* pFrameFirstChild;
};
using LPD3DXFRAME = D3DXFRAME*;

// Implemented by the program: makes and frees the records of a hierarchy. The loader writes
// TransformationMatrix and the links of every frame it gets, and chains the containers.
struct ID3DXAllocateHierarchy {
  virtual HRESULT CreateFrame(LPCSTR Name, D3DXFRAME** ppNewFrame) = 0;
  virtual HRESULT CreateMeshContainer(LPCSTR Name, const D3DXMESHDATA* pMeshData, const D3DXMATERIAL* pMaterials,
                                      const D3DXEFFECTINSTANCE* pEffectInstances, DWORD NumMaterials,
                                      const DWORD* pAdjacency, ID3DXSkinInfo* pSkinInfo,
                                      D3DXMESHCONTAINER** ppNewMeshContainer) = 0;
  virtual HRESULT DestroyFrame(D3DXFRAME* pFrameToFree) = 0;
  virtual HRESULT DestroyMeshContainer(D3DXMESHCONTAINER* pMeshContainerToFree) = 0;

 protected:
  ~ID3DXAllocateHierarchy() = default;
};
using LPD3DXALLOCATEHIERARCHY = ID3DXAllocateHierarchy*;

// Loads a text X file (the name is resolved as Windows would). Top-level frames come back as
// the root and its siblings in file order; a mesh outside every frame as an unnamed frame of its
// own. Each mesh arrives as a D3DXMESHTYPE_MESH in the file's vertex format (position, plus
// normal, diffuse and one texture coordinate pair as the file gives them), split into triangles,
// sorted by material with an attribute table, with three adjacency entries per face, its
// materials (ambient 0, texture names exactly as stored, or none when the file gives no list) and
// skin information when the file has skin weights. A file with animation sets gets a controller
// whose set i is the file's i-th AnimationSet, with set 0 on track 0 (enabled, weight 1, speed 1,
// position 0, low priority); otherwise *ppAnimController is NULL.
// Malformed files (bad header, truncation, bad counts, indices out of range, skin weights naming
// a frame the file lacks) fail with E_FAIL, the reason on standard error. A failure of the
// allocator is returned as it is; an exception thrown by the allocator passes through. Either
// way everything built so far is destroyed through the allocator.
HRESULT D3DXLoadMeshHierarchyFromXA(LPCSTR Filename, DWORD MeshOptions, IDirect3DDevice9* pDevice,
                                    ID3DXAllocateHierarchy* pAlloc, ID3DXLoadUserData* pUserDataLoader,
                                    D3DXFRAME** ppFrameHierarchy, ID3DXAnimationController** ppAnimController);

// Depth first (a frame, its children, then its siblings), exact name match; NULL when missing.
D3DXFRAME* D3DXFrameFind(const D3DXFRAME* pFrameRoot, LPCSTR Name);
// Destroys every container and frame of the tree (siblings and children) through the allocator.
HRESULT D3DXFrameDestroy(D3DXFRAME* pFrameRoot, ID3DXAllocateHierarchy* pAlloc);

enum D3DXPRIORITY_TYPE : DWORD {
  D3DXPRIORITY_LOW = 0,
  D3DXPRIORITY_HIGH = 1,
};

struct D3DXTRACK_DESC {
  D3DXPRIORITY_TYPE Priority;
  FLOAT Weight;
  FLOAT Speed;
  double Position;
  BOOL Enable;
};
using LPD3DXTRACK_DESC = D3DXTRACK_DESC*;

struct ID3DXAnimationSet : IUnknown {
  virtual LPCSTR GetName() = 0;
  // Seconds.
  virtual double GetPeriod() = 0;
  // The position within one period (positions loop).
  virtual double GetPeriodicPosition(double Position) = 0;
  virtual UINT GetNumAnimations() = 0;
  virtual HRESULT GetAnimationNameByIndex(UINT Index, LPCSTR* ppName) = 0;
  virtual HRESULT GetAnimationIndexByName(LPCSTR pName, UINT* pIndex) = 0;
  // Scale, rotation and translation of one animation at a periodic position.
  virtual HRESULT GetSRT(double PeriodicPosition, UINT Animation, D3DXVECTOR3* pScale, D3DXQUATERNION* pRotation,
                         D3DXVECTOR3* pTranslation) = 0;
};

struct ID3DXAnimationController : IUnknown {
  virtual UINT GetMaxNumAnimationOutputs() = 0;
  virtual UINT GetMaxNumAnimationSets() = 0;
  virtual UINT GetMaxNumTracks() = 0;
  virtual UINT GetMaxNumEvents() = 0;
  // The matrix that animations of this name write (scale, rotation and translation outputs are
  // not supported: pass NULL).
  virtual HRESULT RegisterAnimationOutput(LPCSTR pName, D3DXMATRIX* pMatrix, D3DXVECTOR3* pScale,
                                          D3DXQUATERNION* pRotation, D3DXVECTOR3* pTranslation) = 0;
  virtual HRESULT RegisterAnimationSet(ID3DXAnimationSet* pAnimSet) = 0;
  virtual HRESULT UnregisterAnimationSet(ID3DXAnimationSet* pAnimSet) = 0;
  virtual UINT GetNumAnimationSets() = 0;
  // Referenced; the caller releases it.
  virtual HRESULT GetAnimationSet(UINT Index, ID3DXAnimationSet** ppAnimationSet) = 0;
  virtual HRESULT GetAnimationSetByName(LPCSTR szName, ID3DXAnimationSet** ppAnimationSet) = 0;
  // Moves every enabled track by TimeDelta × its speed, then writes the frames. Callbacks are
  // not supported; pass NULL.
  virtual HRESULT AdvanceTime(double TimeDelta, ID3DXAnimationCallbackHandler* pCallbackHandler) = 0;
  virtual HRESULT ResetTime() = 0;
  virtual double GetTime() = 0;
  virtual HRESULT SetTrackAnimationSet(UINT Track, ID3DXAnimationSet* pAnimSet) = 0;
  virtual HRESULT GetTrackAnimationSet(UINT Track, ID3DXAnimationSet** ppAnimSet) = 0;
  virtual HRESULT SetTrackPriority(UINT Track, D3DXPRIORITY_TYPE Priority) = 0;
  virtual HRESULT SetTrackSpeed(UINT Track, FLOAT Speed) = 0;
  virtual HRESULT SetTrackWeight(UINT Track, FLOAT Weight) = 0;
  virtual HRESULT SetTrackPosition(UINT Track, double Position) = 0;
  virtual HRESULT SetTrackEnable(UINT Track, BOOL Enable) = 0;
  virtual HRESULT SetTrackDesc(UINT Track, const D3DXTRACK_DESC* pDesc) = 0;
  virtual HRESULT GetTrackDesc(UINT Track, D3DXTRACK_DESC* pDesc) = 0;
  // A controller with the new limits that drives the same outputs with the same sets, and the
  // same track settings for the tracks both have.
  virtual HRESULT CloneAnimationController(UINT MaxNumAnimationOutputs, UINT MaxNumAnimationSets, UINT MaxNumTracks,
                                           UINT MaxNumEvents, ID3DXAnimationController** ppAnimController) = 0;
};

// An empty controller: tracks disabled, weight 1, speed 1, position 0, low priority, no set.
HRESULT D3DXCreateAnimationController(UINT MaxNumAnimationOutputs, UINT MaxNumAnimationSets, UINT MaxNumTracks,
                                      UINT MaxNumEvents, ID3DXAnimationController** ppAnimController);
