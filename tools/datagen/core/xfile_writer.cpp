/*
 * Serialises an XFile tree into the DirectX text X format. WriteXFile() writes the header and then
 * each top-level frame through WriteFrame(), which recurses into meshes and children; the tick
 * rate and animation sets follow. All output goes through one Out, which prefixes each line with
 * one space per depth level. WriteMesh() checks every count and index of a mesh before writing its
 * first line, and Check() throws std::runtime_error, so bad input yields an exception rather than
 * text. Lists put ',' between items and ';' after the last.
 */
#include "core/xfile_writer.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace datagen {
namespace {

class Out {
 public:
  void Line(int depth, const std::string& text) {
    text_.append(static_cast<size_t>(depth), ' ');
    text_ += text;
    text_ += '\n';
  }
  std::string& Text() { return text_; }

 private:
  std::string text_;
};

std::string F(float v) {
  // Anything under half of 0.000001 in magnitude prints as zero anyway, so making it +0 only drops
  // the sign.
  if (v > -0.0000005f && v < 0.0000005f) v = 0.0f;  // no "-0.000000"
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6f", static_cast<double>(v));
  return buf;
}

std::string U(std::uint64_t v) { return std::to_string(v); }

std::string Sep(size_t i, size_t n) { return i + 1 < n ? "," : ";"; }

// Writes the sixteen values row-major, m[r][c], with ';;' closing the matrix.
std::string MatrixText(const Matrix& m) {
  std::string s;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      s += F(m.m[r][c]);
      s += (r == 3 && c == 3) ? ";;" : ",";
    }
  return s;
}

void Check(bool ok, const std::string& what) {
  if (!ok) throw std::runtime_error("X file: " + what);
}

void WriteMesh(Out& o, int d, const XMesh& mesh) {
  const size_t nv = mesh.positions.size(), nf = mesh.faces.size();
  // Normals must match positions one to one; texture coordinates and colours may be absent but not
  // partial.
  Check(nv > 0 && nf > 0, "mesh " + mesh.name + " is empty");
  Check(mesh.normals.size() == nv, "mesh " + mesh.name + " needs one normal per vertex");
  Check(mesh.uvs.empty() || mesh.uvs.size() == nv, "mesh " + mesh.name + " texture coordinates");
  Check(mesh.colors.empty() || mesh.colors.size() == nv, "mesh " + mesh.name + " vertex colours");
  Check(mesh.faceMaterials.size() == nf, "mesh " + mesh.name + " needs one material per face");
  Check(!mesh.materials.empty(), "mesh " + mesh.name + " has no material");
  for (const auto& f : mesh.faces)
    for (auto i : f) Check(i < nv, "mesh " + mesh.name + " face index out of range");
  for (auto m : mesh.faceMaterials) Check(m < mesh.materials.size(), "mesh " + mesh.name + " material index");

  o.Line(d, "Mesh " + mesh.name + " {");
  o.Line(d + 1, U(nv) + ";");
  for (size_t i = 0; i < nv; ++i) {
    const Vec3& p = mesh.positions[i];
    o.Line(d + 1, F(p.x) + ";" + F(p.y) + ";" + F(p.z) + ";" + Sep(i, nv));
  }
  // The face list is written twice, once for the mesh and again for MeshNormals, whose normals are
  // indexed exactly like the positions.
  auto faceList = [&](int depth) {
    o.Line(depth, U(nf) + ";");
    for (size_t i = 0; i < nf; ++i) {
      const auto& f = mesh.faces[i];
      o.Line(depth, "3;" + U(f[0]) + "," + U(f[1]) + "," + U(f[2]) + ";" + Sep(i, nf));
    }
  };
  faceList(d + 1);

  o.Line(d + 1, "MeshNormals {");
  o.Line(d + 2, U(nv) + ";");
  for (size_t i = 0; i < nv; ++i) {
    // Normals are normalised on output, so callers may pass unnormalised vectors.
    Vec3 n = Normalize(mesh.normals[i]);
    o.Line(d + 2, F(n.x) + ";" + F(n.y) + ";" + F(n.z) + ";" + Sep(i, nv));
  }
  faceList(d + 2);
  o.Line(d + 1, "}");

  if (!mesh.uvs.empty()) {
    o.Line(d + 1, "MeshTextureCoords {");
    o.Line(d + 2, U(nv) + ";");
    for (size_t i = 0; i < nv; ++i) o.Line(d + 2, F(mesh.uvs[i].u) + ";" + F(mesh.uvs[i].v) + ";" + Sep(i, nv));
    o.Line(d + 1, "}");
  }
  if (!mesh.colors.empty()) {
    o.Line(d + 1, "MeshVertexColors {");
    o.Line(d + 2, U(nv) + ";");
    for (size_t i = 0; i < nv; ++i) {
      const Color& c = mesh.colors[i];
      // Each vertex colour carries its vertex index first, then RGBA.
      o.Line(d + 2, U(i) + ";" + F(c.r) + ";" + F(c.g) + ";" + F(c.b) + ";" + F(c.a) + ";;" + Sep(i, nv));
    }
    o.Line(d + 1, "}");
  }

  o.Line(d + 1, "MeshMaterialList {");
  o.Line(d + 2, U(mesh.materials.size()) + ";");
  o.Line(d + 2, U(nf) + ";");
  // The material list is the material count, the face count, then one material index per face.
  for (size_t i = 0; i < nf; ++i) o.Line(d + 2, U(mesh.faceMaterials[i]) + Sep(i, nf));
  for (const XMaterial& m : mesh.materials) {
    o.Line(d + 2, "Material {");
    // The order is diffuse RGBA, specular power, specular RGB, then emissive RGB.
    o.Line(d + 3, F(m.diffuse.r) + ";" + F(m.diffuse.g) + ";" + F(m.diffuse.b) + ";" + F(m.diffuse.a) + ";;");
    o.Line(d + 3, F(m.power) + ";");
    o.Line(d + 3, F(m.specular.x) + ";" + F(m.specular.y) + ";" + F(m.specular.z) + ";;");
    o.Line(d + 3, F(m.emissive.x) + ";" + F(m.emissive.y) + ";" + F(m.emissive.z) + ";;");
    if (!m.texture.empty()) {
      o.Line(d + 3, "TextureFilename {");
      o.Line(d + 4, "\"" + m.texture + "\";");
      o.Line(d + 3, "}");
    }
    o.Line(d + 2, "}");
  }
  o.Line(d + 1, "}");

  if (!mesh.skin.empty()) {
    // perVertex counts how many bones list each vertex; a vertex repeated within one bone counts
    // twice.
    std::vector<int> perVertex(nv, 0);
    for (const auto& b : mesh.skin) {
      Check(b.vertices.size() == b.weights.size() && !b.vertices.empty(), "skin weights of " + b.bone);
      for (auto v : b.vertices) {
        Check(v < nv, "skin vertex out of range in " + b.bone);
        ++perVertex[v];
      }
    }
    int maxPerVertex = 0;
    for (int c : perVertex) maxPerVertex = std::max(maxPerVertex, c);
    int maxPerFace = 0;
    // A face counts every bone that touches any of its three vertices. Vertices weighted by bones
    // A and B, plus one weighted by C, give 3.
    for (const auto& f : mesh.faces) {
      int c = 0;
      for (const auto& b : mesh.skin) {
        bool uses = false;
        for (auto v : b.vertices) uses = uses || v == f[0] || v == f[1] || v == f[2];
        c += uses ? 1 : 0;
      }
      maxPerFace = std::max(maxPerFace, c);
    }
    o.Line(d + 1, "XSkinMeshHeader {");
    // The header order is most weights per vertex, most per face, then the number of bones.
    o.Line(d + 2, U(static_cast<std::uint64_t>(maxPerVertex)) + ";");
    o.Line(d + 2, U(static_cast<std::uint64_t>(maxPerFace)) + ";");
    o.Line(d + 2, U(mesh.skin.size()) + ";");
    o.Line(d + 1, "}");
    for (const auto& b : mesh.skin) {
      const size_t n = b.vertices.size();
      o.Line(d + 1, "SkinWeights {");
      o.Line(d + 2, "\"" + b.bone + "\";");
      o.Line(d + 2, U(n) + ";");
      // Vertex indices come first, then the same number of weights, then the offset matrix.
      for (size_t i = 0; i < n; ++i) o.Line(d + 2, U(b.vertices[i]) + Sep(i, n));
      for (size_t i = 0; i < n; ++i) o.Line(d + 2, F(b.weights[i]) + Sep(i, n));
      o.Line(d + 2, MatrixText(b.offset));
      o.Line(d + 1, "}");
    }
  }
  o.Line(d, "}");
}

void WriteFrame(Out& o, int d, const XFrame& frame) {
  Check(!frame.name.empty(), "every frame needs a name");
  o.Line(d, "Frame " + frame.name + " {");
  o.Line(d + 1, "FrameTransformMatrix {");
  o.Line(d + 2, MatrixText(frame.transform));
  o.Line(d + 1, "}");
  for (const XMesh& m : frame.meshes) WriteMesh(o, d + 1, m);
  // Meshes come before child frames, and each level is indented one deeper.
  for (const XFrame& c : frame.children) WriteFrame(o, d + 1, c);
  o.Line(d, "}");
}

template <typename T, typename Fn>
void WriteKeys(Out& o, int d, int type, const std::vector<XKey<T>>& keys, Fn valueText) {
  // An empty key list writes no AnimationKey block at all.
  if (keys.empty()) return;
  o.Line(d, "AnimationKey {");
  o.Line(d + 1, std::to_string(type) + ";");
  o.Line(d + 1, U(keys.size()) + ";");
  for (size_t i = 0; i < keys.size(); ++i)
    o.Line(d + 1, U(keys[i].tick) + ";" + valueText(keys[i].value) + (i + 1 < keys.size() ? "," : ";"));
  o.Line(d, "}");
}

// A depth-first search of the whole tree, used to reject animations of frames that do not exist.
bool HasFrame(const std::vector<XFrame>& frames, const std::string& name) {
  for (const auto& f : frames)
    if (f.name == name || HasFrame(f.children, name)) return true;
  return false;
}

}  // namespace

// The search is depth-first, parent before children, and returns the first match. The pointer
// refers into the vectors passed in, so it lasts only until any of them reallocates.
XFrame* FindFrame(std::vector<XFrame>& frames, const std::string& name) {
  for (auto& f : frames) {
    if (f.name == name) return &f;
    if (XFrame* c = FindFrame(f.children, name)) return c;
  }
  return nullptr;
}

std::string WriteXFile(const XFile& file) {
  Out o;
  // Format header: version 3.3, text, 32-bit floats.
  o.Line(0, "xof 0303txt 0032");
  o.Line(0, "");
  for (const XFrame& f : file.frames) WriteFrame(o, 0, f);
  o.Line(0, "");
  o.Line(0, "AnimTicksPerSecond {");
  o.Line(1, U(file.ticksPerSecond) + ";");
  o.Line(0, "}");
  for (const XAnimationSet& set : file.animationSets) {
    o.Line(0, "");
    o.Line(0, "AnimationSet " + set.name + " {");
    for (const XAnimation& a : set.animations) {
      // Animations are validated as they are written; a missing frame throws and discards the
      // whole text.
      Check(HasFrame(file.frames, a.frame), "animation of unknown frame " + a.frame);
      o.Line(1, "Animation {");
      o.Line(2, "{" + a.frame + "}");
      // Key type 0 is rotation, written w first; type 1 is scale, 2 is position and 4 is matrix.
      WriteKeys(o, 2, 0, a.rotation, [](const Quaternion& q) {
        return "4;" + F(q.w) + "," + F(q.x) + "," + F(q.y) + "," + F(q.z) + ";;";
      });
      WriteKeys(o, 2, 1, a.scale, [](const Vec3& v) { return "3;" + F(v.x) + "," + F(v.y) + "," + F(v.z) + ";;"; });
      WriteKeys(o, 2, 2, a.position,
                [](const Vec3& v) { return "3;" + F(v.x) + "," + F(v.y) + "," + F(v.z) + ";;"; });
      WriteKeys(o, 2, 4, a.matrix, [](const Matrix& m) {
        std::string s = "16;";
        for (int r = 0; r < 4; ++r)
          for (int c = 0; c < 4; ++c) s += F(m.m[r][c]) + ((r == 3 && c == 3) ? ";;" : ",");
        return s;
      });
      o.Line(1, "}");
    }
    o.Line(0, "}");
  }
  return o.Text();
}

}  // namespace datagen
