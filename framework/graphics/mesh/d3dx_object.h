// The program's mesh object: one X file loaded as a frame hierarchy whose frames carry mesh
// containers with their materials and textures, optionally skinned (drawn by software skinning)
// and optionally animated (animation set i plays on controller track i). Game code holds these
// objects through shared pointers; each object loads its own copy of its file, while textures are
// shared through the texture list.
//
// Each frame: SetTime (animated objects), Update after the world matrix changed, then Render.
#pragma once

#include <vector>

#include <d3dx9.h>

#include "framework/graphics/safe_texture.h"

// A frame with its matrix in world space, computed by each Update.
struct FrameEx : D3DXFRAME {
  FrameEx();
  D3DXMATRIX CombinedTransformationMatrix;
};

// A mesh container with what drawing needs. Skinned containers (pSkinInfo set) draw a copy of
// their source mesh that each Render rewrites from the bones.
struct MeshContainerEx : D3DXMESHCONTAINER {
  MeshContainerEx();
  CD3DSafeTexture* textures;              // NumMaterials handles; no entry where no texture is named
  ID3DXMesh* sourceMesh;                  // skinned: the mesh as loaded, the source of skinning
  D3DXATTRIBUTERANGE* attributeTable;     // skinned: the ranges of the drawn mesh
  DWORD attributeGroupCount;
  D3DXMATRIX** boneMatrixPointers;        // skinned: per bone, the combined matrix of its frame
  D3DXMATRIX* boneOffsets;                // skinned: per bone, the skin's offset matrix
  DWORD sourceBlend;                      // D3DRS_SRCBLEND when drawn
  DWORD destBlend;                        // D3DRS_DESTBLEND when drawn
  D3DMATERIAL9* loadedMaterials;          // the materials as loaded: the base of BlendMaterial
  D3DXVECTOR3 sphereCentre;               // bounding sphere in the mesh's own space
  float sphereRadius;
};

// One cross-fade step: the track fades in over fadeDuration from startTime on.
struct AnimationRecord {
  DWORD track;
  float startTime;
  float fadeDuration;
  float weight;  // as computed by the last Update
};

class CD3DXObject {
 public:
  // The device must exist: the first live object makes the shared sphere on it.
  CD3DXObject();
  virtual ~CD3DXObject();
  CD3DXObject(const CD3DXObject&) = delete;
  CD3DXObject& operator=(const CD3DXObject&) = delete;

  // Loads the file once (textures named by its materials through the texture list). Throws
  // "Failed CD3DXObject::Load D3DXLoadMeshHierarchyFromX[<file>]" and the other Load and
  // CreateBoundingSphere texts; a missing texture throws the texture list's text.
  void Load(const char* file);
  // Frees the hierarchy, the bone buffer and the controller. The world matrix, the records and
  // the time stay.
  void Release();
  // The world matrix, for the caller to write; Update sends it.
  D3DXMATRIX* GetMatrix() { return &m_World; }

  // Moves every track by the difference to the time last set and evaluates the animation.
  void SetTime(double time);
  double GetTime() const { return m_Time; }
  // Starts the track from position 0, fading in over fadeDuration from the current time on.
  void SetAnimation(DWORD track, float fadeDuration);
  // Sends the world matrix, combines the frame matrices and computes the fade weights, which
  // take effect at the next SetTime.
  void Update();
  // Draws every mesh container when IsVisible; the cached material is as before the call.
  void Render();
  // Whether any container's sphere (at its frame's position, with its radius) reaches into the
  // view.
  bool IsVisible();

  // Alpha of every colour of every material (the loaded materials stay).
  void SetAlpha(float alpha);
  void SetBlend(DWORD sourceBlend, DWORD destBlend);
  // Every material of the subtree from `frame` becomes loaded × (1 − amount) + target × amount.
  void BlendMaterial(FrameEx* frame, const D3DMATERIAL9& target, float amount);
  void BlendAllMaterials(D3DMATERIAL9 target, float amount);
  // The combined matrix of the last frame met of that name (exact match); identity when no
  // frame bears it.
  D3DXMATRIX GetFrameMatrix(const char* name);

  FrameEx* GetRoot() const { return m_Root; }
  ID3DXAnimationController* GetController() const { return m_Controller; }
  const std::vector<AnimationRecord>& GetRecords() const { return m_Records; }
  DWORD GetBoneCapacity() const { return m_BoneCapacity; }

  // When set, plain (not skinned) containers draw without binding their textures. The stage's
  // map loader sets it on the map parts that its snow effect draws.
  bool m_NoTexture = false;

 protected:
  friend class MeshAllocator;
  // Calls f(frame) for a frame, then its sibling's subtree, then its first child's subtree.
  template <typename F>
  static void ForEachFrame(FrameEx* frame, F&& f);
  // Calls f(container, frame) for every mesh container, in ForEachFrame's order of frames and a
  // frame's containers in chain order.
  template <typename F>
  static void ForEachContainer(FrameEx* frame, F&& f);

  DWORD m_BoneCapacity = 0;
  D3DXMATRIX* m_BoneBuffer = nullptr;  // 16-byte aligned, m_BoneCapacity matrices
  FrameEx* m_Root = nullptr;
  ID3DXAnimationController* m_Controller = nullptr;
  D3DXMATRIX m_World;
  std::vector<AnimationRecord> m_Records;
  double m_Time = 0.0;

 private:
  void LinkBones();
  void CreateBoundingSphere();
  void UpdateFrames();
  void DrawContainer(MeshContainerEx* container, FrameEx* frame);
  bool IsContainerVisible(const MeshContainerEx* container, const FrameEx* frame) const;
};

template <typename F>
void CD3DXObject::ForEachFrame(FrameEx* frame, F&& f) {
  // The frames still to visit wait on a stack of their own, a sibling above its elder's first
  // child, so that no hierarchy is too wide or too deep to walk.
  std::vector<FrameEx*> stack;
  if (frame) stack.push_back(frame);
  while (!stack.empty()) {
    FrameEx* at = stack.back();
    stack.pop_back();
    f(at);
    if (at->pFrameFirstChild) stack.push_back(static_cast<FrameEx*>(at->pFrameFirstChild));
    if (at->pFrameSibling) stack.push_back(static_cast<FrameEx*>(at->pFrameSibling));
  }
}

template <typename F>
void CD3DXObject::ForEachContainer(FrameEx* frame, F&& f) {
  ForEachFrame(frame, [&f](FrameEx* at) {
    for (auto* c = at->pMeshContainer; c; c = c->pNextMeshContainer) f(static_cast<MeshContainerEx*>(c), at);
  });
}

// The program's hierarchy allocator: frames and containers for one object.
class MeshAllocator : public ID3DXAllocateHierarchy {
 public:
  explicit MeshAllocator(CD3DXObject* object) : m_Object(object) {}
  virtual ~MeshAllocator() = default;

  HRESULT CreateFrame(LPCSTR name, D3DXFRAME** newFrame) override;
  HRESULT CreateMeshContainer(LPCSTR name, const D3DXMESHDATA* meshData, const D3DXMATERIAL* materials,
                              const D3DXEFFECTINSTANCE* effectInstances, DWORD materialCount, const DWORD* adjacency,
                              ID3DXSkinInfo* skinInfo, D3DXMESHCONTAINER** newContainer) override;
  HRESULT DestroyFrame(D3DXFRAME* frame) override;
  HRESULT DestroyMeshContainer(D3DXMESHCONTAINER* container) override;

 private:
  HRESULT BuildSkinnedMesh(MeshContainerEx* container);
  CD3DXObject* m_Object;
};

// Live objects, and the unit sphere (radius 1, 12 slices, 6 stacks) the first one makes and the
// last one releases. Changed under a lock: objects are made on the loader thread too.
extern int g_D3DXObjectCount;
extern ID3DXMesh* g_SphereMesh;
