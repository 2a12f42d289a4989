/*
 * Loads an X file into a frame hierarchy built through the caller's allocator, and builds an
 * animation controller when the file has animation sets. D3DXLoadMeshHierarchyFromXA parses the
 * file and checks that every skin weight names a frame. A HierarchyBuilder then builds the tree,
 * and after it the controller. While building the tree, the builder fills a name map and a
 * rest-pose map, and the controller step reads both, so BuildTree must run first. On any failure
 * the partly built tree is destroyed from its root through the same allocator.
 */
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "compat/d3dx9/mesh/animation_set.h"
#include "compat/d3dx9/mesh/d3dx9_anim.h"
#include "compat/d3dx9/mesh/mesh_impl.h"
#include "compat/d3dx9/mesh/x_file.h"

namespace {

namespace xf = compat::xfile;
namespace md = compat::meshdata;

// Calls f(frame) for every frame of the file, parents before children, with a stack of its own
// so that neither the width nor the depth of the tree reaches the call stack.
template <typename F>
void ForEachFileFrame(const std::vector<xf::Frame>& top, F&& f) {
  // Top frames are pushed in reverse so the first one is popped first.
  std::vector<const xf::Frame*> stack;
  for (auto it = top.rbegin(); it != top.rend(); ++it) stack.push_back(&*it);
  while (!stack.empty()) {
    const xf::Frame* frame = stack.back();
    stack.pop_back();
    f(*frame);
    // Children go above the siblings still waiting, so the order is a preorder. For top frames A
    // and B, where A has child C, the stack runs [B, A], then [B, C], giving A, C, B.
    for (auto it = frame->children.rbegin(); it != frame->children.rend(); ++it) stack.push_back(&*it);
  }
}

// Skin weights must name frames of the file.
void CheckSkins(const std::vector<xf::Frame>& frames) {
  // Names are collected in a full first pass because a mesh may name a frame that comes later in
  // the file.
  std::set<std::string> names;
  ForEachFileFrame(frames, [&](const xf::Frame& f) {
    if (!f.name.empty()) names.insert(f.name);
  });
  // The ParseError thrown here is caught by the loader, which reports it and returns E_FAIL before
  // anything is allocated.
  ForEachFileFrame(frames, [&](const xf::Frame& f) {
    for (const xf::Mesh& m : f.meshes)
      for (const xf::SkinWeights& s : m.skinWeights)
        if (!names.count(s.transformNodeName))
          throw xf::ParseError("skin weights of mesh '" + m.name + "' name the missing frame '" + s.transformNodeName + "'");
  });
}

D3DCOLORVALUE Color(float r, float g, float b, float a) { return D3DCOLORVALUE{r, g, b, a}; }

// Turns parsed frames into allocator-made frames and mesh containers. It remembers each named
// frame and its file transform, so that BuildController can bind tracks and outputs to them. It
// also keeps a running count of skin influences across every mesh it builds.
class HierarchyBuilder {
 public:
  HierarchyBuilder(DWORD options, IDirect3DDevice9* device, ID3DXAllocateHierarchy* alloc)
      : options_(options), device_(device), alloc_(alloc) {}

  // Builds the top-level frames as a sibling chain whose head *first receives, and each frame's
  // children as its child chain: a frame, its meshes, its children, then its next sibling, as the
  // file gives them. Frames are linked as soon as they exist, so that a failure can destroy
  // everything from the root. The levels being built wait on a stack of their own, so that
  // neither the width nor the depth of the tree reaches the call stack.
  HRESULT BuildTree(const std::vector<xf::Frame>& top, D3DXFRAME** first) {
    // One entry per level of nesting in progress; next indexes the next file frame of that level
    // to build.
    struct Level {
      const std::vector<xf::Frame>* frames;
      std::size_t next;
      D3DXFRAME** link;  // where the next frame of this level is linked
    };
    std::vector<Level> levels{{&top, 0, first}};
    while (!levels.empty()) {
      // This reference is not used after the push_back below, which may reallocate the vector.
      Level& level = levels.back();
      // A finished level is dropped, and its parent level resumes with the frame's next sibling.
      if (level.next == level.frames->size()) {
        levels.pop_back();
        continue;
      }
      // next is advanced before the children are pushed, so when they finish, the parent goes on
      // past this frame.
      const xf::Frame& src = (*level.frames)[level.next++];
      D3DXFRAME* frame = nullptr;
      HRESULT hr = alloc_->CreateFrame(src.name.empty() ? nullptr : src.name.c_str(), &frame);
      if (FAILED(hr)) return hr;
      // The allocator reported success but returned no frame.
      if (!frame) return E_FAIL;
      // Copies the 16 floats of the file transform into the matrix, row by row, starting at _11.
      std::memcpy(&frame->TransformationMatrix._11, src.transform.data(), sizeof(float) * 16);
      // The links are cleared whatever the allocator set, because the chains built here must end
      // on null for D3DXFrameDestroy and D3DXFrameFind.
      frame->pMeshContainer = nullptr;
      frame->pFrameSibling = nullptr;
      frame->pFrameFirstChild = nullptr;
      *level.link = frame;
      level.link = &frame->pFrameSibling;
      // With duplicate names, the frame built later replaces the earlier one in the map.
      if (!src.name.empty()) framesByName_[src.name] = frame;
      rest_[frame] = src.transform;
      D3DXMESHCONTAINER** containerLink = &frame->pMeshContainer;
      for (const xf::Mesh& mesh : src.meshes) {
        D3DXMESHCONTAINER* container = nullptr;
        hr = BuildMesh(mesh, &container);
        if (FAILED(hr)) return hr;
        // BuildMesh gives no container for a mesh without faces; such a mesh is skipped.
        if (!container) continue;
        container->pNextMeshContainer = nullptr;
        *containerLink = container;
        containerLink = &container->pNextMeshContainer;
      }
      // Children are pushed after the frame's meshes, so the whole subtree is built before the
      // next sibling.
      if (!src.children.empty()) levels.push_back({&src.children, 0, &frame->pFrameFirstChild});
    }
    return S_OK;
  }

  // Makes one keyframed set per file animation set, in file order. It keeps only the animations
  // whose frame name is in the hierarchy, and registers each animated frame once as an output.
  // Track 0 plays the set at index 0. With no sets it returns S_OK and *out is null.
  HRESULT BuildController(const xf::File& file, ID3DXAnimationController** out) {
    *out = nullptr;
    if (file.animationSets.empty()) return S_OK;
    std::vector<compat::KeyframedAnimationSet*> sets;
    // An ordered set, so each frame is registered once, in name order, even when several sets
    // animate it.
    std::set<std::string> animated;
    for (const xf::AnimationSet& s : file.animationSets) {
      std::vector<compat::KeyframedAnimationSet::Track> tracks;
      for (const xf::Animation& a : s.animations) {
        auto it = framesByName_.find(a.frameName);
        if (it == framesByName_.end()) continue;  // drives nothing in this hierarchy
        compat::KeyframedAnimationSet::Track t;
        t.frameName = a.frameName;
        // The rest pose is the frame's file transform, decomposed.
        t.restPose = compat::anim::DecomposeMatrix(rest_[it->second]);
        t.keys = a.keys;
        tracks.push_back(std::move(t));
        animated.insert(a.frameName);
      }
      // A set is made even when none of its animations matched a frame.
      sets.push_back(new compat::KeyframedAnimationSet(s.name, file.ticksPerSecond, std::move(tracks)));
    }
    ID3DXAnimationController* c = nullptr;
    const UINT numSets = static_cast<UINT>(sets.size());
    // Room for the animated outputs, every set, two tracks and thirty events. If creation fails, c
    // may be null, and every later step is gated on SUCCEEDED.
    HRESULT hr = D3DXCreateAnimationController(static_cast<UINT>(animated.size()), numSets, 2, 30, &c);
    for (const std::string& name : animated)
      if (SUCCEEDED(hr)) hr = c->RegisterAnimationOutput(name.c_str(), &framesByName_[name]->TransformationMatrix,
                                                         nullptr, nullptr, nullptr);
    for (auto* s : sets) {
      if (SUCCEEDED(hr)) hr = c->RegisterAnimationSet(s);
      // The builder's reference goes whether or not registration succeeded.
      s->Release();
    }
    if (SUCCEEDED(hr)) {
      ID3DXAnimationSet* first = nullptr;
      hr = c->GetAnimationSet(0, &first);
      if (SUCCEEDED(hr)) {
        hr = c->SetTrackAnimationSet(0, first);
        first->Release();
      }
      // Low priority, weight 1, speed 1, position 0, enabled.
      D3DXTRACK_DESC desc{D3DXPRIORITY_LOW, 1.0f, 1.0f, 0.0, TRUE};
      if (SUCCEEDED(hr)) hr = c->SetTrackDesc(0, &desc);
    }
    // On failure the controller is released and *out stays null; the loader then destroys the
    // tree.
    if (FAILED(hr)) {
      if (c) c->Release();
      return hr;
    }
    *out = c;
    return S_OK;
  }

 private:
  // Builds one container for a file mesh. The data is triangulated and sorted, then goes into a
  // D3DXMeshImpl. Skin weights go into a skin info, with file positions mapped to mesh vertices,
  // and materials become D3DXMATERIALs. A mesh with no faces returns S_OK and leaves *out as it
  // was.
  HRESULT BuildMesh(const xf::Mesh& src, D3DXMESHCONTAINER** out) {
    std::vector<std::uint32_t> origin;
    md::MeshData data = md::BuildFromFile(src, &origin);
    if (data.NumFaces() == 0) return S_OK;  // nothing to draw: no container
    DWORD options = options_;
    // For example, 70000 vertices force 32-bit indices even when the caller asked for 16.
    if (data.NumVertices() > 0xFFFF) options |= D3DXMESH_32BIT;
    // Adjacency, format and vertex count are read here because data is moved into the mesh below.
    std::vector<std::uint32_t> adjacency = md::ComputeAdjacency(data);
    const DWORD fvf = data.fvf;
    const DWORD vertices = data.NumVertices();

    // Weights name file positions; every vertex split from a position shares its weights.
    std::vector<std::vector<DWORD>> splits;
    if (!src.skinWeights.empty()) {
      // Inverts origin: splits[p] lists every mesh vertex made from file position p. If position 5
      // is used with two normals, both resulting vertices get its weights.
      splits.resize(src.positions.size());
      for (DWORD v = 0; v < origin.size(); ++v) splits[origin[v]].push_back(v);
      for (const xf::SkinWeights& s : src.skinWeights)
        for (std::uint32_t position : s.vertexIndices) {
          // influences_ is a member, so the limit applies to the whole file, not to one mesh. The
          // throw comes before the mesh object is made.
          influences_ += splits[position].size();
          if (influences_ > xf::kMaxSkinInfluences)
            throw xf::ParseError("the skin weights make more than " + std::to_string(xf::kMaxSkinInfluences) +
                                 " vertex influences");
        }
    }

    auto* mesh = new compat::D3DXMeshImpl(std::move(data), options, device_);
    ID3DXSkinInfo* skin = nullptr;
    if (!src.skinWeights.empty()) {
      // Bone b is skin weight b of the file, in file order.
      D3DXCreateSkinInfoFVF(vertices, fvf, static_cast<DWORD>(src.skinWeights.size()), &skin);
      for (DWORD b = 0; b < src.skinWeights.size(); ++b) {
        const xf::SkinWeights& s = src.skinWeights[b];
        skin->SetBoneName(b, s.transformNodeName.c_str());
        D3DXMATRIX offset(s.matrixOffset.data());
        skin->SetBoneOffsetMatrix(b, &offset);
        std::vector<DWORD> vs;
        std::vector<float> ws;
        // Each file index expands to all of its split vertices, each with the same weight, so vs
        // and ws stay parallel.
        for (std::size_t i = 0; i < s.vertexIndices.size(); ++i)
          for (DWORD v : splits[s.vertexIndices[i]]) {
            vs.push_back(v);
            ws.push_back(s.weights[i]);
          }
        skin->SetBoneInfluence(b, static_cast<DWORD>(vs.size()), vs.data(), ws.data());
      }
    }

    // Texture names live in names until CreateMeshContainer returns. The outer vector is never
    // resized after this, so the pointers stored in materials stay valid.
    std::vector<D3DXMATERIAL> materials(src.materials.size());
    std::vector<std::vector<char>> names(src.materials.size());
    for (std::size_t i = 0; i < src.materials.size(); ++i) {
      const xf::Material& m = src.materials[i];
      D3DMATERIAL9& d = materials[i].MatD3D;
      d.Diffuse = Color(m.faceColor[0], m.faceColor[1], m.faceColor[2], m.faceColor[3]);
      // Ambient is zero; specular and emissive take alpha 1.
      d.Ambient = Color(0, 0, 0, 0);
      d.Specular = Color(m.specularColor[0], m.specularColor[1], m.specularColor[2], 1.0f);
      d.Emissive = Color(m.emissiveColor[0], m.emissiveColor[1], m.emissiveColor[2], 1.0f);
      d.Power = m.power;
      materials[i].pTextureFilename = nullptr;
      if (m.hasTexture) {
        names[i].assign(m.textureFilename.begin(), m.textureFilename.end());
        names[i].push_back('\0');
        materials[i].pTextureFilename = names[i].data();
      }
    }

    D3DXMESHDATA meshData;
    meshData.Type = D3DXMESHTYPE_MESH;
    meshData.pMesh = mesh;
    // The allocator takes its own references; ours go whatever happens, exceptions included.
    struct Drop {
      IUnknown* a;
      IUnknown* b;
      ~Drop() {
        if (a) a->Release();
        if (b) b->Release();
      }
    } drop{mesh, skin};
    return alloc_->CreateMeshContainer(src.name.empty() ? nullptr : src.name.c_str(), &meshData,
                                       materials.empty() ? nullptr : materials.data(), nullptr,
                                       static_cast<DWORD>(materials.size()), adjacency.data(), skin, out);
  }

  DWORD options_;
  IDirect3DDevice9* device_;
  ID3DXAllocateHierarchy* alloc_;
  // Named frames, read by BuildController to find animated frames and their output matrices.
  std::map<std::string, D3DXFRAME*> framesByName_;
  // The file transform of each built frame, used as the rest pose of its tracks.
  std::map<D3DXFRAME*, xf::Mat4> rest_;
  std::size_t influences_ = 0;
};

}  // namespace

// Both outputs are nulled first, so every failure leaves them null. The user-data interface is
// ignored. When ppAnimController is null, a controller that was built is released.
HRESULT D3DXLoadMeshHierarchyFromXA(LPCSTR Filename, DWORD MeshOptions, IDirect3DDevice9* pDevice,
                                    ID3DXAllocateHierarchy* pAlloc, ID3DXLoadUserData*, D3DXFRAME** ppFrameHierarchy,
                                    ID3DXAnimationController** ppAnimController) {
  if (ppFrameHierarchy) *ppFrameHierarchy = nullptr;
  if (ppAnimController) *ppAnimController = nullptr;
  if (!Filename || !pDevice || !pAlloc || !ppFrameHierarchy) return D3DERR_INVALIDCALL;

  xf::File file;
  try {
    file = xf::ParseFile(Filename);
    // Skin names are checked before anything is allocated, so this failure has nothing to free.
    CheckSkins(file.frames);
  } catch (const xf::ParseError& e) {
    std::fprintf(stderr, "X file %s: %s\n", Filename, e.what());
    return E_FAIL;
  }
  if (file.frames.empty()) {
    std::fprintf(stderr, "X file %s: no frames or meshes\n", Filename);
    return E_FAIL;
  }

  HierarchyBuilder builder(MeshOptions, pDevice, pAlloc);
  D3DXFRAME* root = nullptr;
  HRESULT hr;
  // BuildTree can throw from the influence limit. Everything built so far hangs from root, so it
  // is destroyed before reporting or rethrowing.
  try {
    hr = builder.BuildTree(file.frames, &root);
  } catch (const xf::ParseError& e) {
    if (root) D3DXFrameDestroy(root, pAlloc);
    std::fprintf(stderr, "X file %s: %s\n", Filename, e.what());
    return E_FAIL;
  } catch (...) {
    if (root) D3DXFrameDestroy(root, pAlloc);
    throw;
  }
  ID3DXAnimationController* controller = nullptr;
  // The controller is built only when the tree succeeded.
  if (SUCCEEDED(hr)) hr = builder.BuildController(file, &controller);
  if (FAILED(hr)) {
    // root can be set even when BuildTree failed partway.
    if (root) D3DXFrameDestroy(root, pAlloc);
    return hr;
  }
  *ppFrameHierarchy = root;
  if (ppAnimController) {
    *ppAnimController = controller;
  } else if (controller) {
    controller->Release();
  }
  return D3D_OK;
}

// Searches root, its descendants and its siblings in preorder, and returns the first frame whose
// name matches. A null root finds nothing. The result is returned non-const.
D3DXFRAME* D3DXFrameFind(const D3DXFRAME* pFrameRoot, LPCSTR Name) {
  if (!Name) return nullptr;
  // Depth first with a stack of our own: a frame's children wait above its next sibling.
  std::vector<const D3DXFRAME*> stack;
  if (pFrameRoot) stack.push_back(pFrameRoot);
  while (!stack.empty()) {
    const D3DXFRAME* f = stack.back();
    stack.pop_back();
    // Frames with a null Name never match.
    if (f->Name && std::strcmp(f->Name, Name) == 0) return const_cast<D3DXFRAME*>(f);
    if (f->pFrameSibling) stack.push_back(f->pFrameSibling);
    if (f->pFrameFirstChild) stack.push_back(f->pFrameFirstChild);
  }
  return nullptr;
}

// Frees root, its siblings and all their descendants. Each mesh container goes through
// DestroyMeshContainer, then the frame goes through DestroyFrame.
HRESULT D3DXFrameDestroy(D3DXFRAME* pFrameRoot, ID3DXAllocateHierarchy* pAlloc) {
  if (!pFrameRoot || !pAlloc) return D3DERR_INVALIDCALL;
  // The links of a frame are read before it is freed; the frames still to free wait on a stack of
  // their own, so that no tree is too wide or too deep to free.
  std::vector<D3DXFRAME*> stack{pFrameRoot};
  while (!stack.empty()) {
    D3DXFRAME* f = stack.back();
    stack.pop_back();
    if (f->pFrameSibling) stack.push_back(f->pFrameSibling);
    if (f->pFrameFirstChild) stack.push_back(f->pFrameFirstChild);
    D3DXMESHCONTAINER* c = f->pMeshContainer;
    while (c) {
      // The next link is read before the container is destroyed.
      D3DXMESHCONTAINER* nextContainer = c->pNextMeshContainer;
      pAlloc->DestroyMeshContainer(c);
      c = nextContainer;
    }
    pAlloc->DestroyFrame(f);
  }
  return D3D_OK;
}
