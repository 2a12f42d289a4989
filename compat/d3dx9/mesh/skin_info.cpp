/*
 * Keeps the skinning data of one mesh in memory and applies it on the CPU. D3DXCreateSkinInfoFVF
 * checks the vertex format and builds the object with fixed vertex and bone counts. Each bone then
 * gets a name, an offset matrix and a list of influenced vertices with weights through the
 * setters. UpdateSkinnedMesh copies the source vertices to the destination and overwrites the
 * position of every influenced vertex, and its normal when the format has one, with the weighted
 * sum over its bones. The scratch vectors pos_, nrm_ and touched_ are reused from one update to
 * the next.
 */
#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "compat/d3dx9/mesh/d3dx9_mesh.h"
#include "compat/win32/com_object.h"
#include "compat/d3dx9/mesh/mesh_data.h"

namespace {

class SkinInfo final : public compat::ComObject<ID3DXSkinInfo> {
 public:
  // Every bone starts with an identity offset, no name and no influences; the vertex count given
  // here bounds the indices that SetBoneInfluence accepts.
  SkinInfo(DWORD vertices, DWORD fvf, DWORD bones) : vertices_(vertices), fvf_(fvf), bones_(bones) {
    for (Bone& b : bones_) D3DXMatrixIdentity(&b.offset);
  }


  DWORD GetNumBones() override { return static_cast<DWORD>(bones_.size()); }
  LPCSTR GetBoneName(DWORD bone) override {
    // A bone whose name was never set yields NULL rather than an empty string, so an unset name
    // and an empty one stay distinct.
    if (bone >= bones_.size() || !bones_[bone].hasName) return nullptr;
    return bones_[bone].name.c_str();
  }
  HRESULT SetBoneName(DWORD bone, LPCSTR name) override {
    if (bone >= bones_.size() || !name) return D3DERR_INVALIDCALL;
    bones_[bone].name = name;
    bones_[bone].hasName = true;
    return D3D_OK;
  }
  // The pointer points into bones_, which is never resized after construction, so it stays valid
  // for the object's lifetime.
  D3DXMATRIX* GetBoneOffsetMatrix(DWORD bone) override { return bone < bones_.size() ? &bones_[bone].offset : nullptr; }
  HRESULT SetBoneOffsetMatrix(DWORD bone, const D3DXMATRIX* m) override {
    if (bone >= bones_.size() || !m) return D3DERR_INVALIDCALL;
    bones_[bone].offset = *m;
    return D3D_OK;
  }
  DWORD GetNumBoneInfluences(DWORD bone) override {
    return bone < bones_.size() ? static_cast<DWORD>(bones_[bone].vertices.size()) : 0;
  }
  // Copies all of the bone's influences, so each caller array must hold GetNumBoneInfluences(bone)
  // entries.
  HRESULT GetBoneInfluence(DWORD bone, DWORD* vertices, FLOAT* weights) override {
    if (bone >= bones_.size() || !vertices || !weights) return D3DERR_INVALIDCALL;
    const Bone& b = bones_[bone];
    std::copy(b.vertices.begin(), b.vertices.end(), vertices);
    std::copy(b.weights.begin(), b.weights.end(), weights);
    return D3D_OK;
  }
  HRESULT SetBoneInfluence(DWORD bone, DWORD count, const DWORD* vertices, const FLOAT* weights) override {
    // A count of 0 with null arrays clears the bone's influences. Every index is checked before
    // anything is stored, so a rejected call leaves the old list in place.
    if (bone >= bones_.size() || (count && (!vertices || !weights))) return D3DERR_INVALIDCALL;
    for (DWORD i = 0; i < count; ++i)
      if (vertices[i] >= vertices_) return D3DERR_INVALIDCALL;
    bones_[bone].vertices.assign(vertices, vertices + count);
    bones_[bone].weights.assign(weights, weights + count);
    return D3D_OK;
  }
  DWORD GetFVF() override { return fvf_; }
  HRESULT SetFVF(DWORD fvf) override {
    // A format is refused if its size works out to 0 or it has no position bits, because skinning
    // needs a position to transform.
    if (compat::meshdata::FvfVertexSize(fvf) == 0 || !(fvf & D3DFVF_POSITION_MASK)) return D3DERR_INVALIDCALL;
    fvf_ = fvf;
    return D3D_OK;
  }
  DWORD GetNumVertices() override { return vertices_; }

  HRESULT UpdateSkinnedMesh(const D3DXMATRIX* boneTransforms, const D3DXMATRIX* invTranspose, const void* src,
                            void* dst) override {
    if (!boneTransforms || !src || !dst) return D3DERR_INVALIDCALL;
    const auto layout = compat::meshdata::LayoutOf(fvf_);
    if (layout.stride == 0 || layout.position < 0) return D3DERR_INVALIDCALL;
    const std::size_t stride = layout.stride;
    const BYTE* in = static_cast<const BYTE*>(src);
    BYTE* out = static_cast<BYTE*>(dst);
    // The whole source is copied first, so vertices that no bone touches keep every field
    // unchanged, and so does every field other than position and normal. memmove allows the
    // buffers to overlap, and equal pointers skip the copy.
    if (in != out) std::memmove(out, in, stride * vertices_);
    // Sums per vertex, then written over the copy where a vertex has weights.
    // Scratch kept between calls: skinning runs every frame for every skinned container.
    std::vector<float>& pos = pos_;
    std::vector<float>& nrm = nrm_;
    std::vector<char>& touched = touched_;
    // Sums start at zero on each call. A vertex weighted 0.25 by bone 0 and 0.75 by bone 1 ends at
    // 0.25·(p·M0) + 0.75·(p·M1), with the weights used exactly as stored.
    pos.assign(static_cast<std::size_t>(vertices_) * 3, 0.0f);
    nrm.assign(pos.size(), 0.0f);
    touched.assign(vertices_, 0);
    for (std::size_t b = 0; b < bones_.size(); ++b) {
      const D3DXMATRIX& m = boneTransforms[b];
      // Normals use the inverse-transpose matrix when one is supplied, and the bone matrix
      // otherwise; only the upper 3×3 is applied, so translation never moves a normal.
      const D3DXMATRIX& n = invTranspose ? invTranspose[b] : boneTransforms[b];
      for (std::size_t i = 0; i < bones_[b].vertices.size(); ++i) {
        const DWORD v = bones_[b].vertices[i];
        const float w = bones_[b].weights[i];
        float p[3];
        // The position is a row vector of three floats at the layout's offset; the matrix's fourth
        // row adds the translation.
        std::memcpy(p, in + v * stride + layout.position, 12);
        for (int c = 0; c < 3; ++c)
          pos[v * 3 + c] += w * (p[0] * m.m[0][c] + p[1] * m.m[1][c] + p[2] * m.m[2][c] + m.m[3][c]);
        if (layout.normal >= 0) {
          float q[3];
          std::memcpy(q, in + v * stride + layout.normal, 12);
          for (int c = 0; c < 3; ++c) nrm[v * 3 + c] += w * (q[0] * n.m[0][c] + q[1] * n.m[1][c] + q[2] * n.m[2][c]);
        }
        touched[v] = 1;
      }
    }
    for (DWORD v = 0; v < vertices_; ++v) {
      // A vertex no bone touched keeps its copied values instead of receiving a zero sum.
      if (!touched[v]) continue;
      std::memcpy(out + v * stride + layout.position, &pos[v * 3], 12);
      if (layout.normal >= 0) std::memcpy(out + v * stride + layout.normal, &nrm[v * 3], 12);
    }
    return D3D_OK;
  }

 private:
  struct Bone {
    std::string name;
    bool hasName = false;
    D3DXMATRIX offset;
    std::vector<DWORD> vertices;
    std::vector<float> weights;
  };
  ~SkinInfo() = default;

  DWORD vertices_;
  DWORD fvf_;
  std::vector<Bone> bones_;
  std::vector<float> pos_, nrm_;
  std::vector<char> touched_;
};

}  // namespace

HRESULT D3DXCreateSkinInfoFVF(DWORD NumVertices, DWORD FVF, DWORD NumBones, ID3DXSkinInfo** ppSkinInfo) {
  if (!ppSkinInfo) return D3DERR_INVALIDCALL;
  *ppSkinInfo = nullptr;
  // Only the size of the format is checked here; a missing position is rejected later, by SetFVF
  // or UpdateSkinnedMesh.
  if (compat::meshdata::FvfVertexSize(FVF) == 0) return D3DERR_INVALIDCALL;
  *ppSkinInfo = new SkinInfo(NumVertices, FVF, NumBones);
  return D3D_OK;
}
