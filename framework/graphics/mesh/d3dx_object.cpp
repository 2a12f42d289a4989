/*
 * Loads an X file into a frame hierarchy through MeshAllocator, clones its animation controller
 * with at least one track per animation set, points each skinned container's bones at their
 * frames' combined matrices, and fits a bounding sphere to each container. Each frame, SetTime
 * moves every track and evaluates the animation; Update sends the world matrix, combines the frame
 * matrices top-down and turns the fade records into track weights; Render culls by sphere and
 * draws each container, skinning on the CPU where needed. A unit sphere is shared while any object
 * lives, counted under a mutex.
 */
#include "framework/graphics/mesh/d3dx_object.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string_view>
#include <unordered_map>

#include "framework/graphics/directx9.h"

// Both are changed only while ObjectCountLock is held.
int g_D3DXObjectCount = 0;
ID3DXMesh* g_SphereMesh = nullptr;

namespace {

std::mutex& ObjectCountLock() {
  // A function-local static exists before its first use, whatever order other statics are
  // initialised in.
  static std::mutex lock;
  return lock;
}

// Formatted failure texts live until the next failure on the same thread: long enough for the
// catcher to show them.
[[noreturn]] void ThrowFormatted(const char* format, const char* file) {
  static thread_local char buffer[1024];
  std::snprintf(buffer, sizeof(buffer), format, file ? file : "");
  throw static_cast<const char*>(buffer);
}

// Bones whose frame is missing use this, so a container never reads an unset pointer.
D3DXMATRIX* IdentityMatrix() {
  static D3DXMATRIX identity(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
  return &identity;
}

// A material read as 17 floats: the four colours of four floats each, then the power.
constexpr int kMaterialFloats = sizeof(D3DMATERIAL9) / sizeof(float);  // 17

}  // namespace

CD3DXObject::CD3DXObject() {
  D3DXMatrixIdentity(&m_World);
  std::lock_guard<std::mutex> guard(ObjectCountLock());
  // The sphere is made only when no object lives and none exists yet; later objects only raise the
  // count.
  if (g_D3DXObjectCount == 0 && !g_SphereMesh) D3DXCreateSphere(g_Device, 1.0f, 12, 6, &g_SphereMesh, nullptr);
  ++g_D3DXObjectCount;
}

CD3DXObject::~CD3DXObject() {
  Release();
  std::lock_guard<std::mutex> guard(ObjectCountLock());
  // Release runs before the count drops, so the object's own resources go before the last one out
  // releases the sphere.
  if (--g_D3DXObjectCount == 0 && g_SphereMesh) {
    g_SphereMesh->Release();
    g_SphereMesh = nullptr;
  }
}

void CD3DXObject::Load(const char* file) {
  // The allocator gets this object, whose protected members it may use as a friend.
  MeshAllocator allocator(this);
  D3DXFRAME* root = nullptr;
  ID3DXAnimationController* loaded = nullptr;
  // On failure m_Root keeps its earlier value.
  if (FAILED(D3DXLoadMeshHierarchyFromXA(file, D3DXMESH_MANAGED, g_Device, &allocator, nullptr, &root, &loaded)))
    ThrowFormatted("Failed CD3DXObject::Load D3DXLoadMeshHierarchyFromX[%s]", file);
  m_Root = static_cast<FrameEx*>(root);

  if (loaded) {
    m_Records.reserve(16);
    // Record 0 stands for track 0 at full weight from time 0.
    m_Records.push_back(AnimationRecord{0, 0.0f, 1.0f, 0.0f});
    UINT tracks = loaded->GetMaxNumTracks();
    // Taking the larger of the two counts gives the clone room to put set i on track i in the loop
    // below.
    if (loaded->GetNumAnimationSets() > tracks) tracks = loaded->GetNumAnimationSets();
    HRESULT hr = loaded->CloneAnimationController(loaded->GetMaxNumAnimationOutputs(), loaded->GetMaxNumAnimationSets(),
                                                  tracks, loaded->GetMaxNumEvents(), &m_Controller);
    // The loaded controller is released whether or not cloning worked; only the clone is kept.
    loaded->Release();
    if (FAILED(hr)) {
      m_Controller = nullptr;
      throw "Failed CD3DXObject::Load CloneAnimationController";
    }
    // Starts at 1, so track 0 keeps the set the load gave it; the others get low priority, weight
    // 1, speed 1, position 0 and start disabled, and Update enables those that have records.
    for (UINT i = 1; i < m_Controller->GetNumAnimationSets(); ++i) {
      ID3DXAnimationSet* set = nullptr;
      if (FAILED(m_Controller->GetAnimationSet(i, &set))) throw "Failed CD3DXObject::Load GetAnimationSet";
      hr = m_Controller->SetTrackAnimationSet(i, set);
      set->Release();
      if (FAILED(hr)) throw "Failed CD3DXObject::Load SetTrackAnimationSet";
      D3DXTRACK_DESC desc{D3DXPRIORITY_LOW, 1.0f, 1.0f, 0.0, FALSE};
      if (FAILED(m_Controller->SetTrackDesc(i, &desc))) throw "Failed CD3DXObject::Load SetTrackDesc";
    }
  }
  // Bones need the frames the load built, and the spheres need the meshes.
  LinkBones();
  CreateBoundingSphere();
}

void CD3DXObject::LinkBones() {
  // Each bone's frame as D3DXFrameFind would find it (the first in the order a frame, its
  // children, its siblings), looked up once for all bones instead of walking the tree per bone.
  std::unordered_map<std::string_view, FrameEx*> frameByName;
  std::vector<FrameEx*> stack;
  if (m_Root) stack.push_back(m_Root);
  while (!stack.empty()) {
    FrameEx* f = stack.back();
    stack.pop_back();
    // emplace leaves an existing entry, so for a duplicate name the first frame visited keeps it;
    // unnamed frames are left out.
    if (f->Name) frameByName.emplace(f->Name, f);
    if (f->pFrameSibling) stack.push_back(static_cast<FrameEx*>(f->pFrameSibling));
    if (f->pFrameFirstChild) stack.push_back(static_cast<FrameEx*>(f->pFrameFirstChild));
  }
  ForEachContainer(m_Root, [&](MeshContainerEx* c, FrameEx*) {
    if (!c->pSkinInfo) return;
    const DWORD bones = c->pSkinInfo->GetNumBones();
    // An array from an earlier link is freed first, so LinkBones may run again on the same
    // container.
    delete[] c->boneMatrixPointers;
    c->boneMatrixPointers = new D3DXMATRIX*[bones];
    DWORD i = 0;
    for (; i < bones; ++i) {
      LPCSTR name = c->pSkinInfo->GetBoneName(i);
      auto found = name ? frameByName.find(name) : frameByName.end();
      // The first bone whose name finds no frame ends the search: it and every later bone get the
      // identity matrix. With 5 bones and bone 2 unmatched, bones 2, 3 and 4 all use the identity.
      if (found == frameByName.end()) break;
      c->boneMatrixPointers[i] = &found->second->CombinedTransformationMatrix;
    }
    for (; i < bones; ++i) c->boneMatrixPointers[i] = IdentityMatrix();
  });
}

void CD3DXObject::CreateBoundingSphere() {
  ForEachContainer(m_Root, [](MeshContainerEx* c, FrameEx*) {
    ID3DXMesh* mesh = c->MeshData.pMesh;
    void* vertices = nullptr;
    if (FAILED(mesh->LockVertexBuffer(D3DLOCK_READONLY, &vertices)))
      throw "Failed CD3DXObject::CreateBoundingSphere LockVertexBuffer";
    // The stride comes from the mesh's FVF, so only the leading position of each vertex is read.
    if (FAILED(D3DXComputeBoundingSphere(static_cast<const D3DXVECTOR3*>(vertices), mesh->GetNumVertices(),
                                         D3DXGetFVFVertexSize(mesh->GetFVF()), &c->sphereCentre, &c->sphereRadius)))
      throw "Failed CD3DXObject::CreateBoundingSphere D3DXComputeBoundingSphere";
    if (FAILED(mesh->UnlockVertexBuffer())) throw "Failed CD3DXObject::CreateBoundingSphere UnlockVertexBuffer";
  });
}

void CD3DXObject::Release() {
  if (m_Root) {
    MeshAllocator allocator(this);
    // Destroying through the allocator frees the frames and containers it built; clearing m_Root
    // makes a second Release skip this step.
    D3DXFrameDestroy(m_Root, &allocator);
    m_Root = nullptr;
  }
  std::free(m_BoneBuffer);
  m_BoneBuffer = nullptr;
  // With the capacity at 0, DrawContainer multiplies no bone matrices until a buffer is made
  // again.
  m_BoneCapacity = 0;
  if (m_Controller) {
    m_Controller->Release();
    m_Controller = nullptr;
  }
}

void CD3DXObject::SetTime(double time) {
  if (!m_Controller) {
    m_Time = time;
    return;
  }
  // Example: tracks at 3.0 with m_Time 3.0 and time 3.5 give delta 0.5, so each track moves to
  // 3.5; AdvanceTime(0) then evaluates without moving them further.
  const double delta = time - m_Time;
  // The loop counts animation sets, because the sets sit on tracks 0 to n − 1.
  for (UINT track = 0; track < m_Controller->GetNumAnimationSets(); ++track) {
    D3DXTRACK_DESC desc;
    m_Controller->GetTrackDesc(track, &desc);
    m_Controller->SetTrackPosition(track, desc.Position + delta);
  }
  m_Controller->AdvanceTime(0.0, nullptr);
  m_Time = time;
}

void CD3DXObject::SetAnimation(DWORD track, float fadeDuration) {
  if (!m_Controller) return;
  m_Controller->SetTrackPosition(track, 0.0);
  // The fade starts at the current m_Time; Update turns it into a rising weight.
  m_Records.push_back(AnimationRecord{track, static_cast<float>(m_Time), fadeDuration, 0.0f});
}

void CD3DXObject::UpdateFrames() {
  // Every frame's combined matrix is its own times its parent's (the world matrix for the top
  // level). The chains still to do wait on a stack of their own with their parent's matrix.
  struct Chain {
    FrameEx* first;
    const D3DXMATRIX* parent;
  };
  std::vector<Chain> stack;
  // The top-level chain's parent matrix is the world matrix, so every combined matrix comes out in
  // world space.
  if (m_Root) stack.push_back({m_Root, &m_World});
  while (!stack.empty()) {
    const Chain chain = stack.back();
    stack.pop_back();
    for (FrameEx* f = chain.first; f; f = static_cast<FrameEx*>(f->pFrameSibling)) {
      // D3DX's row-vector order: a frame's own matrix times its parent's.
      D3DXMatrixMultiply(&f->CombinedTransformationMatrix, &f->TransformationMatrix, chain.parent);
      if (f->pFrameFirstChild)
        stack.push_back({static_cast<FrameEx*>(f->pFrameFirstChild), &f->CombinedTransformationMatrix});
    }
  }
}

void CD3DXObject::Update() {
  CDirectX9::SafeSetTransform(D3DTS_WORLD, &m_World);
  UpdateFrames();
  if (!m_Controller) return;

  // A record fully faded in hides every older one.
  const std::size_t n = m_Records.size();
  // Searched from the newest record down to index 1. The newest record whose fade has ended
  // becomes record 0 and every older one is removed. Example: records started at 0, 2 and 2.5,
  // each with fade 1; at time 3.2 the record from 2 has ended, so the one from 0 goes.
  for (std::size_t i = n; i-- > 1;) {
    if (m_Time - m_Records[i].startTime > m_Records[i].fadeDuration) {
      m_Records.erase(m_Records.begin(), m_Records.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
  }
  m_Records[0].weight = 1.0f;
  for (std::size_t i = 1; i < m_Records.size(); ++i) {
    AnimationRecord& r = m_Records[i];
    const double elapsed = m_Time - r.startTime;
    // A zero-length fade that has just started counts as fully in.
    r.weight = r.fadeDuration > 0 ? static_cast<float>(elapsed / r.fadeDuration) : 1.0f;
  }
  // Each weight is scaled by (1 − w) of every newer record. For weights 1, 0.5, 0.2: record 0 ends
  // at 1 × 0.8 × 0.5 = 0.4, record 1 at 0.5 × 0.8 = 0.4, record 2 at 0.2, for a total of 1.
  for (std::size_t i = m_Records.size(); i-- > 1;)
    for (std::size_t j = 0; j < i; ++j) m_Records[j].weight *= 1.0f - m_Records[i].weight;

  // Every track is switched off first, so only tracks with records play; a track with two records
  // takes the weight of the later one.
  for (UINT track = 0; track < m_Controller->GetNumAnimationSets(); ++track) {
    m_Controller->SetTrackWeight(track, 0.0f);
    m_Controller->SetTrackEnable(track, FALSE);
  }
  for (const AnimationRecord& r : m_Records) {
    m_Controller->SetTrackWeight(r.track, r.weight);
    m_Controller->SetTrackEnable(r.track, TRUE);
  }
}

bool CD3DXObject::IsContainerVisible(const MeshContainerEx* container, const FrameEx* frame) const {
  const D3DXMATRIX& m = frame->CombinedTransformationMatrix;
  // The test uses the frame's position, not the container's sphereCentre.
  const D3DXMATRIX& v = *CDirectX9::GetViewMatrix();
  // The frame's position as a row vector with w = 1, times the view matrix.
  D3DXVECTOR3 c(m._41 * v._11 + m._42 * v._21 + m._43 * v._31 + v._41,
                m._41 * v._12 + m._42 * v._22 + m._43 * v._32 + v._42,
                m._41 * v._13 + m._42 * v._23 + m._43 * v._33 + v._43);
  const float radius = container->sphereRadius;
  const PerspectiveParam p = g_DirectX9.GetPerspective();
  const float t = p.HalfTan;
  // The first two planes use the tangent scaled by 4/3, the other two add 0.1 to it; dividing by
  // the length turns the dot product into a distance. Example: t = 0.577, a sphere of radius 1 at
  // (5, 0, 4) with the second normal (1, 0, 0.770): the dot product is 8.08 and the length 1.262,
  // so the distance is 7.40 > 0 and the sphere passes; the first normal gives −1.92 / 1.262 + 1 =
  // −0.52 and culls it.
  const D3DXVECTOR3 normals[4] = {D3DXVECTOR3(-1, 0, 1.3333334f * t), D3DXVECTOR3(1, 0, 1.3333334f * t),
                                  D3DXVECTOR3(0, -1, t + 0.1f), D3DXVECTOR3(0, 1, t + 0.1f)};
  for (const D3DXVECTOR3& n : normals) {
    const float d = D3DXVec3Dot(&n, &c) / D3DXVec3Length(&n) + radius;
    if (d < 0) return false;
  }
  // In view space z is depth: a sphere wholly in front of the near plane or wholly behind the far
  // plane is culled.
  if (c.z + radius <= p.NearZ) return false;
  if (c.z - radius >= p.FarZ) return false;
  return true;
}

bool CD3DXObject::IsVisible() {
  bool visible = false;
  ForEachContainer(m_Root, [&](MeshContainerEx* c, FrameEx* f) {
    // Once one container passes, the rest skip the test.
    if (!visible && IsContainerVisible(c, f)) visible = true;
  });
  return visible;
}

void CD3DXObject::Render() {
  // The cached material is copied before drawing and set again after, so the containers' materials
  // do not linger in the cache for later drawing.
  const D3DMATERIAL9 kept = CDirectX9::GetCachedMaterial();
  if (IsVisible()) ForEachContainer(m_Root, [this](MeshContainerEx* c, FrameEx* f) { DrawContainer(c, f); });
  CDirectX9::SafeSetMaterial(&kept);
}

void CD3DXObject::DrawContainer(MeshContainerEx* c, FrameEx* frame) {
  if (c->pSkinInfo) {
    const DWORD bones = c->pSkinInfo->GetNumBones();
    // At most m_BoneCapacity matrices are written into the bone buffer.
    for (DWORD i = 0; i < bones && i < m_BoneCapacity; ++i)
      D3DXMatrixMultiply(&m_BoneBuffer[i], &c->boneOffsets[i], c->boneMatrixPointers[i]);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    // The bone matrices already include each frame's combined matrix, so the skinned vertices come
    // out in world space and the world transform is set to identity.
    CDirectX9::SafeSetTransform(D3DTS_WORLD, &identity);
    void* source = nullptr;
    void* dest = nullptr;
    // Each Render rewrites the drawn mesh from the untouched source mesh, so skinning never builds
    // on its own earlier output.
    c->sourceMesh->LockVertexBuffer(D3DLOCK_READONLY, &source);
    c->MeshData.pMesh->LockVertexBuffer(0, &dest);
    c->pSkinInfo->UpdateSkinnedMesh(m_BoneBuffer, nullptr, source, dest);
    c->sourceMesh->UnlockVertexBuffer();
    c->MeshData.pMesh->UnlockVertexBuffer();
    for (DWORD i = 0; i < c->attributeGroupCount; ++i) {
      const DWORD a = c->attributeTable[i].AttribId;
      // Attribute ids with no matching material are skipped.
      if (a >= c->NumMaterials) continue;
      CDirectX9::SafeSetMaterial(&c->pMaterials[a].MatD3D);
      CDirectX9::SafeSetTexture(0, &c->textures[a]);
      CDirectX9::SafeSetRenderState(D3DRS_SRCBLEND, c->sourceBlend);
      CDirectX9::SafeSetRenderState(D3DRS_DESTBLEND, c->destBlend);
      c->MeshData.pMesh->DrawSubset(a);
    }
    return;
  }
  CDirectX9::SafeSetTransform(D3DTS_WORLD, &frame->CombinedTransformationMatrix);
  for (DWORD i = 0; i < c->NumMaterials; ++i) {
    CDirectX9::SafeSetMaterial(&c->pMaterials[i].MatD3D);
    // With m_NoTexture set, stage 0 keeps whatever texture was bound last.
    if (!m_NoTexture) CDirectX9::SafeSetTexture(0, &c->textures[i]);
    CDirectX9::SafeSetRenderState(D3DRS_SRCBLEND, c->sourceBlend);
    CDirectX9::SafeSetRenderState(D3DRS_DESTBLEND, c->destBlend);
    c->MeshData.pMesh->DrawSubset(i);
  }
}

void CD3DXObject::SetAlpha(float alpha) {
  ForEachContainer(m_Root, [alpha](MeshContainerEx* c, FrameEx*) {
    for (DWORD i = 0; i < c->NumMaterials; ++i) {
      D3DMATERIAL9& m = c->pMaterials[i].MatD3D;
      // Only the drawn materials change; a later BlendMaterial starts again from the loaded ones,
      // whose alpha is unchanged.
      m.Diffuse.a = m.Ambient.a = m.Specular.a = m.Emissive.a = alpha;
    }
  });
}

void CD3DXObject::SetBlend(DWORD sourceBlend, DWORD destBlend) {
  ForEachContainer(m_Root, [=](MeshContainerEx* c, FrameEx*) {
    c->sourceBlend = sourceBlend;
    c->destBlend = destBlend;
  });
}

void CD3DXObject::BlendMaterial(FrameEx* frame, const D3DMATERIAL9& target, float amount) {
  float to[kMaterialFloats];
  std::memcpy(to, &target, sizeof(to));
  ForEachContainer(frame, [&](MeshContainerEx* c, FrameEx*) {
    for (DWORD i = 0; i < c->NumMaterials; ++i) {
      float from[kMaterialFloats], out[kMaterialFloats];
      std::memcpy(from, &c->loadedMaterials[i], sizeof(from));
      // Example: amount 0.25, loaded 0.8, target 0.0 gives 0.8 × 0.75 = 0.6. Amounts outside 0 to
      // 1 go past either end.
      for (int k = 0; k < kMaterialFloats; ++k) out[k] = from[k] * (1.0f - amount) + to[k] * amount;
      std::memcpy(&c->pMaterials[i].MatD3D, out, sizeof(out));
    }
  });
}

// From the root this covers every container of the hierarchy.
void CD3DXObject::BlendAllMaterials(D3DMATERIAL9 target, float amount) { BlendMaterial(m_Root, target, amount); }

D3DXMATRIX CD3DXObject::GetFrameMatrix(const char* name) {
  D3DXMATRIX result;
  D3DXMatrixIdentity(&result);
  if (!name) return result;
  // A frame, then its sibling chain, then its children; the last match wins.
  ForEachFrame(m_Root, [&](FrameEx* f) {
    // Every match overwrites the result, so the last frame visited wins.
    if (f->Name && std::strcmp(f->Name, name) == 0) result = f->CombinedTransformationMatrix;
  });
  return result;
}
