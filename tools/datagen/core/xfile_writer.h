// Text X-file writer ("xof 0303txt 0032").
//
// Build an XFile: a tree of XFrame (name, transform, meshes, children), optional animation sets,
// then WriteXFile(file) gives the text. Meshes are triangle lists with one normal per vertex
// (written as MeshNormals with the same face indices), optional texture coordinates (u right,
// v down, fractions) and vertex colours, one material index per face, and optional skin weights
// (each bone names a frame; the offset matrix takes mesh space to that bone's space).
//
// Winding: front faces are clockwise seen from outside, that is Cross(b - a, c - a) points out.
// The shape builders (shapes.h) already follow this rule.
//
// Animation: ticksPerSecond is always written. An XAnimation animates one frame by name with any
// of rotation keys (the platform quaternion sense, see Quaternion in math3d.h), scale keys,
// position keys or matrix keys. Sets are written in order; the first one is set 0.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/math3d.h"

namespace datagen {

struct XMaterial {
  Color diffuse{1, 1, 1, 1};
  float power = 0;
  Vec3 specular{0, 0, 0};
  Vec3 emissive{0, 0, 0};
  std::string texture;  // exact path the game opens, e.g. "data/xfile/texture/rod.tga"; empty: none
};

struct XSkinWeights {
  std::string bone;                  // frame name
  std::vector<std::uint32_t> vertices;
  std::vector<float> weights;
  Matrix offset;                     // mesh space to bone space
};

struct XMesh {
  std::string name;
  std::vector<Vec3> positions;
  std::vector<Vec3> normals;         // one per position
  std::vector<Vec2> uvs;             // empty or one per position
  std::vector<Color> colors;         // empty or one per position
  std::vector<std::array<std::uint32_t, 3>> faces;
  std::vector<std::uint32_t> faceMaterials;  // one per face
  std::vector<XMaterial> materials;
  std::vector<XSkinWeights> skin;
};

struct XFrame {
  std::string name;
  Matrix transform;
  std::vector<XMesh> meshes;
  std::vector<XFrame> children;
};

template <typename T>
struct XKey {
  std::uint32_t tick;
  T value;
};

struct XAnimation {
  std::string frame;
  std::vector<XKey<Quaternion>> rotation;
  std::vector<XKey<Vec3>> scale;
  std::vector<XKey<Vec3>> position;
  std::vector<XKey<Matrix>> matrix;
};

struct XAnimationSet {
  std::string name;
  std::vector<XAnimation> animations;
};

struct XFile {
  std::vector<XFrame> frames;  // top-level frames
  std::uint32_t ticksPerSecond = 60;
  std::vector<XAnimationSet> animationSets;
};

std::string WriteXFile(const XFile& file);

// Finds a frame by name in the tree (nullptr if absent).
XFrame* FindFrame(std::vector<XFrame>& frames, const std::string& name);

}  // namespace datagen
