// Reader of the text X-file format into plain data: frames with their matrices, meshes with their
// polygons, normals, texture coordinates, vertex colours, materials, skin weights, and animation
// sets with their keys. Nothing here touches a device; the hierarchy loader turns the result into
// meshes, skin information and an animation controller.
//
// The reader accepts the header "xof 0302txt 0032" / "xof 0303txt 0032" (and 0064 floats).
// Template declarations and objects of unknown templates are skipped. Named top-level objects may
// be referenced in braces ("{ Material0 }") where an object of that kind is expected. Values are
// read in order regardless of the ',' and ';' separators between them.
//
// Rotation keys are quaternions stored (w, x, y, z) and are used as stored; see
// animation_keys.h for the matrix they stand for.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace compat::xfile {

using Vec2 = std::array<float, 2>;
using Vec3 = std::array<float, 3>;
using Vec4 = std::array<float, 4>;
using Mat4 = std::array<float, 16>;  // row-major, row vectors: translation in elements 12..14

Mat4 IdentityMat4();

// Objects nest at most this deep, so the object parser's recursion stays shallow whatever the file.
inline constexpr int kMaxDepth = 64;
// What the hierarchy built from one file may hold. The game's meshes have a handful of frames,
// meshes and materials, some thousands of corners and a few animation sets; these limits are far
// above that and keep the frame walks, the per-frame animation and skinning work and the memory of
// one object small.
inline constexpr std::size_t kMaxFrames = 10'000;
inline constexpr std::size_t kMaxMeshes = 1'024;        // built, a referenced mesh once for each reference
inline constexpr std::size_t kMaxCorners = 1'000'000;   // face corners of all meshes built: bounds vertices and triangles
inline constexpr std::size_t kMaxMaterials = 1'024;     // of one mesh: its attribute ranges and draws
inline constexpr std::size_t kMaxBones = 1'024;         // skin weights of one mesh
inline constexpr std::size_t kMaxAnimationSets = 256;   // each becomes a controller track
inline constexpr std::size_t kMaxAnimations = 16'384;   // of all sets
inline constexpr std::size_t kMaxKeys = 100'000;        // of all animations
// Skin influences of all meshes once their vertices are split by normal: every vertex made from a
// weighted position carries that weight, so a position shared by many faces multiplies them.
inline constexpr std::size_t kMaxSkinInfluences = 1'000'000;

// Any malformed input: the message says what and where.
class ParseError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Material {
  Vec4 faceColor{};  // r, g, b, a
  float power = 0;
  Vec3 specularColor{};
  Vec3 emissiveColor{};
  bool hasTexture = false;
  std::string textureFilename;  // exactly as the file stores it
};

struct SkinWeights {
  std::string transformNodeName;
  std::vector<std::uint32_t> vertexIndices;  // into Mesh::positions
  std::vector<float> weights;
  Mat4 matrixOffset = IdentityMat4();
};

struct Mesh {
  std::string name;
  std::vector<Vec3> positions;
  std::vector<std::vector<std::uint32_t>> faces;  // polygons of any size (3 or more corners)

  bool hasNormals = false;
  std::vector<Vec3> normals;
  std::vector<std::vector<std::uint32_t>> normalFaces;  // one per face, same corner counts

  bool hasTexCoords = false;
  std::vector<Vec2> texCoords;  // one per position

  bool hasVertexColors = false;
  std::vector<Vec4> vertexColors;  // one per position (r, g, b, a); white where not given

  bool hasMaterialList = false;
  std::vector<std::uint32_t> faceMaterials;  // one per face after expansion
  std::vector<Material> materials;

  bool hasSkinHeader = false;
  std::vector<SkinWeights> skinWeights;
};

struct Frame {
  std::string name;
  Mat4 transform = IdentityMat4();
  std::vector<Mesh> meshes;
  std::vector<Frame> children;
};

enum class KeyType : int { Rotation = 0, Scale = 1, Position = 2, Matrix = 4 };

struct Key {
  std::uint32_t time = 0;      // in ticks
  std::vector<float> values;   // 4 (w, x, y, z), 3 or 16 values
};

struct AnimationKeys {
  KeyType type = KeyType::Rotation;
  std::vector<Key> keys;  // in file order (sorted by time on read)
};

struct Animation {
  std::string name;
  std::string frameName;  // the frame this animation drives
  std::vector<AnimationKeys> keys;
  bool closed = true;     // AnimationOptions openclosed (1 closed = loops)
};

struct AnimationSet {
  std::string name;
  std::vector<Animation> animations;
};

struct File {
  // Top-level frames in file order. A mesh outside every frame becomes an unnamed frame of its
  // own holding it.
  std::vector<Frame> frames;
  std::vector<AnimationSet> animationSets;  // in file order
  bool hasTicksPerSecond = false;
  std::uint32_t ticksPerSecond = 4800;
};

// Parses a whole file's text; throws ParseError on malformed input.
File Parse(const std::string& text);
// Reads and parses a file by its Windows-style name (resolved through compat::ResolvePath).
File ParseFile(const std::string& windowsPath);

}  // namespace compat::xfile
