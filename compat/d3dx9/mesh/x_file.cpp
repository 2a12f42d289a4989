/*
 * Parses the text X-file format in three stages. StripTemplates removes template declarations.
 * Lexer and TreeParser then turn the rest into a generic tree of Nodes, each holding a type, an
 * optional name, its data values and its children. Builder walks that tree into the typed File,
 * reading each node's values in order through a Reader. Both the parser and the builder count
 * against kMaxItems, and the builder also charges separate budgets for frames, meshes, corners,
 * animation sets, animations and keys. Any breach or malformed input throws ParseError with a line
 * number.
 */
#include "compat/d3dx9/mesh/x_file.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>

#include "compat/crt/paths.h"
#include "compat/crt/small_file.h"

namespace compat::xfile {

// Sets the diagonal of the row-major 4×4 matrix: elements 0, 5, 10 and 15.
Mat4 IdentityMat4() {
  Mat4 m{};
  m[0] = m[5] = m[10] = m[15] = 1.0f;
  return m;
}

namespace {

// What one file may hold and build. The game's largest meshes are a few hundred kilobytes and some
// tens of thousands of values; a damaged or hostile file is refused at these limits instead of
// taking the machine's memory (a mesh referenced by many frames is built once for each).
constexpr std::uint64_t kMaxFileBytes = 16u << 20;
// Counted twice: TreeParser counts the objects and values it parses, and Builder counts the values
// it reads, including re-reads of referenced nodes.
constexpr std::size_t kMaxItems = 2'000'000;  // objects and values in the text, and values built

// Guid is whatever text lies between '<' and the next '>'; it is never interpreted.
enum class Tok { Ident, Number, String, Open, Close, Guid, End };

struct Token {
  Tok kind = Tok::End;
  std::string text;
  double number = 0;
  int line = 0;
};

bool IsIdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
// '-' and '.' can continue a word but cannot start one, because a leading '-' or '.' is read as a
// number.
bool IsIdentChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.';
}

// Holds a reference to the text, so the string must outlive the lexer; line_ counts the newlines
// passed and tags every token and error with its line.
class Lexer {
 public:
  explicit Lexer(const std::string& text, std::size_t start) : s_(text), pos_(start) {}

  Token Next() {
    SkipSpaceAndComments();
    Token t;
    t.line = line_;
    // Running past the end yields an End token, which the parser uses to stop.
    if (pos_ >= s_.size()) return t;
    char c = s_[pos_];
    if (c == '{') {
      ++pos_;
      t.kind = Tok::Open;
    } else if (c == '}') {
      ++pos_;
      t.kind = Tok::Close;
    } else if (c == '<') {
      std::size_t end = s_.find('>', pos_);
      if (end == std::string::npos) Fail("unterminated identifier in angle brackets");
      t.kind = Tok::Guid;
      t.text = s_.substr(pos_ + 1, end - pos_ - 1);
      pos_ = end + 1;
    } else if (c == '"') {
      // Strings have no escapes and must close on the same line.
      std::size_t end = pos_ + 1;
      while (end < s_.size() && s_[end] != '"') {
        if (s_[end] == '\n') Fail("unterminated string");
        ++end;
      }
      if (end >= s_.size()) Fail("unterminated string");
      t.kind = Tok::String;
      t.text = s_.substr(pos_ + 1, end - pos_ - 1);
      pos_ = end + 1;
    } else if (std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.') {
      const char* begin = s_.c_str() + pos_;
      char* endp = nullptr;
      // strtod reads as much as forms a number, so in "1.5;2" it stops at ';'. A sign or dot that
      // starts no number, such as a lone '-', makes endp equal begin and fails.
      double v = std::strtod(begin, &endp);
      if (endp == begin) Fail(std::string("unexpected character '") + c + "'");
      t.kind = Tok::Number;
      t.number = v;
      t.text.assign(begin, static_cast<std::size_t>(endp - begin));
      pos_ += static_cast<std::size_t>(endp - begin);
    } else if (IsIdentStart(c)) {
      std::size_t end = pos_ + 1;
      while (end < s_.size() && IsIdentChar(s_[end])) ++end;
      t.kind = Tok::Ident;
      t.text = s_.substr(pos_, end - pos_);
      pos_ = end;
    } else {
      Fail(std::string("unexpected character '") + c + "'");
    }
    return t;
  }

  [[noreturn]] void Fail(const std::string& what) const {
    throw ParseError("line " + std::to_string(line_) + ": " + what);
  }

 private:
  void SkipSpaceAndComments() {
    while (pos_ < s_.size()) {
      char c = s_[pos_];
      if (c == '\n') {
        ++line_;
        ++pos_;
      } else if (std::isspace(static_cast<unsigned char>(c)) || c == ',' || c == ';') {
        ++pos_;
      } else if (c == '#' || (c == '/' && pos_ + 1 < s_.size() && s_[pos_ + 1] == '/')) {
        while (pos_ < s_.size() && s_[pos_] != '\n') ++pos_;
      } else {
        break;
      }
    }
  }

  const std::string& s_;
  std::size_t pos_;
  int line_ = 1;
};

// One data value of an object: a number or a string.
struct Value {
  bool isString = false;
  double number = 0;
  std::string text;
  int line = 0;
};

// A generic object of the file: its template name, its own name, its data values in order and
// its child objects. A reference "{ Name }" is a child with isReference set.
struct Node {
  std::string type;
  std::string name;
  int line = 0;
  bool isReference = false;
  std::vector<Value> data;
  std::vector<Node> children;
};

class TreeParser {
 public:
  // Reads the first token at once, so tok_ always holds the token not yet consumed.
  explicit TreeParser(Lexer& lex) : lex_(lex) { Advance(); }

  std::vector<Node> ParseTop() {
    std::vector<Node> top;
    while (tok_.kind != Tok::End) {
      // Every top-level item must begin with an identifier, which is its template name.
      if (tok_.kind != Tok::Ident) lex_.Fail("expected an object at top level, found '" + tok_.text + "'");
      top.push_back(ParseObject(0));
    }
    return top;
  }

 private:
  void Advance() { tok_ = lex_.Next(); }

  void Count() {
    if (++items_ > kMaxItems) lex_.Fail("more than " + std::to_string(kMaxItems) + " objects and values");
  }

  // Parses "Type [Name] { [<guid>] items }", recursing for nested objects. The depth check allows
  // depths 0 to kMaxDepth, which bounds the recursion whatever the file holds.
  Node ParseObject(int depth) {
    if (depth > kMaxDepth) lex_.Fail("objects nested too deeply");
    Count();
    Node n;
    n.type = tok_.text;
    n.line = tok_.line;
    Advance();
    if (tok_.kind == Tok::Ident) {
      n.name = tok_.text;
      Advance();
    }
    if (tok_.kind != Tok::Open) lex_.Fail("expected '{' after " + n.type);
    Advance();
    if (tok_.kind == Tok::Guid) Advance();
    for (;;) {
      switch (tok_.kind) {
        case Tok::End:
          // Fail never returns, so this case cannot fall through into the next.
          lex_.Fail("file ends inside " + n.type + (n.name.empty() ? "" : " " + n.name));
        case Tok::Close:
          Advance();
          return n;
        // Any identifier inside a body begins a nested object, so an unquoted word used as a value
        // fails with "expected '{'".
        case Tok::Ident:
          n.children.push_back(ParseObject(depth + 1));
          break;
        case Tok::Open: {
          Count();
          Node ref;
          ref.isReference = true;
          ref.line = tok_.line;
          Advance();
          // Accepts "{ Name }", "{ "Name" }", "{ <guid> }" or "{ Name <guid> }"; a reference given
          // only as a guid is stored with an empty name.
          if (tok_.kind == Tok::Ident || tok_.kind == Tok::String) {
            ref.name = tok_.text;
            Advance();
          }
          if (tok_.kind == Tok::Guid) Advance();
          if (tok_.kind != Tok::Close) lex_.Fail("malformed reference");
          Advance();
          n.children.push_back(std::move(ref));
          break;
        }
        case Tok::Number:
        case Tok::String: {
          Count();
          Value v;
          v.isString = tok_.kind == Tok::String;
          v.number = tok_.number;
          if (v.isString) v.text = tok_.text;
          v.line = tok_.line;
          n.data.push_back(std::move(v));
          Advance();
          break;
        }
        // Guids found anywhere else inside a body are dropped.
        case Tok::Guid:
          Advance();
          break;
      }
    }
  }

  Lexer& lex_;
  Token tok_;
  std::size_t items_ = 0;
};

// Reads the data values of one node in order, with checks on every count.
class Reader {
 public:
  explicit Reader(const Node& n) : n_(n) {}

  std::size_t Remaining() const { return n_.data.size() - i_; }

  double Number(const char* what) {
    const Value& v = Take(what);
    if (v.isString) Fail(std::string("expected a number for ") + what);
    return v.number;
  }
  float Float(const char* what) { return static_cast<float>(Number(what)); }
  // Only whole, finite numbers from 0 to 2^32−1 pass: 3.0 gives 3, while 3.5, -1 and 5e9 are
  // refused.
  std::uint32_t Uint(const char* what) {
    double d = Number(what);
    if (!std::isfinite(d) || d < 0 || d > 4294967295.0 || d != std::floor(d))
      Fail(std::string("bad value for ") + what);
    return static_cast<std::uint32_t>(d);
  }
  // A count of items that each take at least `perItem` values.
  std::uint32_t Count(const char* what, std::size_t perItem) {
    std::uint32_t c = Uint(what);
    // Refuses a count before any resize that relies on it. For example, nVertices = 8 with 3
    // values each needs at least 24 values left, and a claimed 10^9 fails at once; the 64-bit
    // product cannot overflow.
    if (static_cast<std::uint64_t>(c) * perItem > Remaining())
      Fail(std::string("count ") + what + " = " + std::to_string(c) + " exceeds the data given");
    return c;
  }
  std::string String(const char* what) {
    const Value& v = Take(what);
    if (!v.isString) Fail(std::string("expected a string for ") + what);
    return v.text;
  }
  // Reads 16 floats in file order into the row-major matrix.
  Mat4 Matrix(const char* what) {
    Mat4 m{};
    for (float& f : m) f = Float(what);
    return m;
  }

  [[noreturn]] void Fail(const std::string& what) const {
    throw ParseError("line " + std::to_string(n_.line) + ": " + n_.type +
                     (n_.name.empty() ? "" : " " + n_.name) + ": " + what);
  }

 private:
  const Value& Take(const char* what) {
    if (i_ >= n_.data.size()) Fail(std::string("data ends before ") + what);
    return n_.data[i_++];
  }
  const Node& n_;
  std::size_t i_ = 0;
};

bool SameName(const std::string& a, const char* b) {
  // Compares ignoring case; used only to find the TextureFilename child of a material.
  return a.size() == std::strlen(b) &&
         std::equal(a.begin(), a.end(), b, [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

class Builder {
 public:
  // Only top-level names can be referenced. A name given twice maps to the later object.
  explicit Builder(const std::vector<Node>& top) : top_(top) {
    for (const Node& n : top)
      if (!n.name.empty()) named_[n.name] = &n;
  }

  File Build() {
    File f;
    // Named top-level meshes that a frame references are drawn there, not on their own.
    for (const Node& n : top_) CollectReferences(n);
    for (const Node& n : top_) {
      if (n.type == "Frame") {
        f.frames.push_back(ReadFrame(n, 0));
      } else if (n.type == "Mesh") {
        if (!n.name.empty() && referenced_.count(n.name)) continue;
        // The holder is an unnamed frame with an identity transform, and it counts against the
        // frame budget like any other frame.
        Charge(frames_, 1, kMaxFrames, "frames", n);
        Frame holder;
        holder.meshes.push_back(ReadMesh(n));
        f.frames.push_back(std::move(holder));
      } else if (n.type == "AnimTicksPerSecond") {
        Reader r = Read(n);
        // If the file gives this value more than once, the last one wins.
        f.ticksPerSecond = r.Uint("AnimTicksPerSecond");
        if (f.ticksPerSecond == 0) r.Fail("ticks per second must not be 0");
        f.hasTicksPerSecond = true;
      } else if (n.type == "AnimationSet") {
        f.animationSets.push_back(ReadAnimationSet(n));
      }
    }
    return f;
  }

 private:
  // A reader of the node's values, charged to the file's budget: a node read again (a mesh or
  // material referenced more than once) is charged again.
  Reader Read(const Node& n) {
    // A referenced node is charged each time it is read, so a large mesh referenced by many frames
    // uses the budget once per reference.
    built_ += n.data.size();
    if (built_ > kMaxItems)
      Reader(n).Fail("the file builds more than " + std::to_string(kMaxItems) + " values");
    return Reader(n);
  }

  // Adds `add` to one of the file's counts, refusing the file past `max`; called before the
  // allocation that the count guards.
  void Charge(std::size_t& count, std::size_t add, std::size_t max, const char* what, const Node& at) {
    // Written as add > max - count so that count + add cannot overflow; count never exceeds max,
    // so the subtraction never wraps. For example, with count 999,990, max 1,000,000 and add 20,
    // the check 20 > 10 fails.
    if (add > max - count) Reader(at).Fail("the file makes more than " + std::to_string(max) + " " + what);
    count += add;
  }

  void CollectReferences(const Node& n) {
    for (const Node& c : n.children) {
      // Only a reference whose parent is a Frame marks a name; references inside a material list
      // do not.
      if (c.isReference && n.type == "Frame") referenced_.insert({c.name, true});
      CollectReferences(c);
    }
  }

  // Returns null if the name is unknown or the object has another type. ReadFrame quietly ignores
  // such a mesh reference, while ReadMaterialList rejects it.
  const Node* Resolve(const Node& ref, const char* type) const {
    auto it = named_.find(ref.name);
    if (it == named_.end() || it->second->type != type) return nullptr;
    return it->second;
  }

  Frame ReadFrame(const Node& n, int depth) {
    Charge(frames_, 1, kMaxFrames, "frames", n);
    Frame fr;
    fr.name = n.name;
    for (const Node& c : n.children) {
      if (c.isReference) {
        // A mesh is rebuilt for each reference, each copy charged against the mesh budget.
        if (const Node* m = Resolve(c, "Mesh")) fr.meshes.push_back(ReadMesh(*m));
        continue;
      }
      if (c.type == "FrameTransformMatrix") {
        Reader r = Read(c);
        // The transform stays identity unless a FrameTransformMatrix is given; if several are
        // given, the last one wins.
        fr.transform = r.Matrix("frameMatrix");
      } else if (c.type == "Frame") {
        fr.children.push_back(ReadFrame(c, depth + 1));
      } else if (c.type == "Mesh") {
        fr.meshes.push_back(ReadMesh(c));
      }
    }
    return fr;
  }

  Material ReadMaterial(const Node& n) {
    Reader r = Read(n);
    Material m;
    // Reads exactly 11 values: face colour 4, power 1, specular 3, emissive 3.
    for (float& v : m.faceColor) v = r.Float("faceColor");
    m.power = r.Float("power");
    for (float& v : m.specularColor) v = r.Float("specularColor");
    for (float& v : m.emissiveColor) v = r.Float("emissiveColor");
    for (const Node& c : n.children) {
      if (!c.isReference && SameName(c.type, "TextureFilename")) {
        Reader t = Read(c);
        m.textureFilename = t.String("filename");
        m.hasTexture = true;
      }
    }
    return m;
  }

  // Reads the mesh's own data before its children, because normals, texture coordinates, colours,
  // materials and weights are all checked against the positions and faces read here. Corners are
  // charged before each face is resized.
  Mesh ReadMesh(const Node& n) {
    Charge(meshes_, 1, kMaxMeshes, "meshes", n);
    Reader r = Read(n);
    Mesh m;
    m.name = n.name;
    std::uint32_t nv = r.Count("nVertices", 3);
    m.positions.resize(nv);
    for (Vec3& p : m.positions)
      for (float& v : p) v = r.Float("vertices");
    std::uint32_t nf = r.Count("nFaces", 1);
    m.faces.resize(nf);
    for (auto& face : m.faces) {
      std::uint32_t k = r.Count("nFaceVertexIndices", 1);
      Charge(corners_, k, kMaxCorners, "face corners", n);
      face.resize(k);
      for (std::uint32_t& idx : face) {
        idx = r.Uint("faceVertexIndices");
        if (idx >= nv) r.Fail("face index " + std::to_string(idx) + " out of range");
      }
    }
    for (const Node& c : n.children) {
      if (c.isReference) continue;
      // Unknown children are ignored. A second MeshNormals, MeshTextureCoords, MeshVertexColors or
      // MeshMaterialList replaces the first, while each SkinWeights is added to the list.
      if (c.type == "MeshNormals") ReadNormals(c, m);
      else if (c.type == "MeshTextureCoords") ReadTexCoords(c, m);
      else if (c.type == "MeshVertexColors") ReadVertexColors(c, m);
      else if (c.type == "MeshMaterialList") ReadMaterialList(c, m);
      else if (c.type == "XSkinMeshHeader") m.hasSkinHeader = true;
      else if (c.type == "SkinWeights") ReadSkinWeights(c, m);
    }
    return m;
  }

  void ReadNormals(const Node& n, Mesh& m) {
    Reader r = Read(n);
    std::uint32_t nn = r.Count("nNormals", 3);
    m.normals.resize(nn);
    for (Vec3& p : m.normals)
      for (float& v : p) v = r.Float("normals");
    std::uint32_t nf = r.Count("nFaceNormals", 1);
    // Normal faces must match the mesh's faces one for one and corner for corner, so each corner
    // can pair a position index with a normal index.
    if (nf != m.faces.size()) r.Fail("nFaceNormals differs from the mesh's face count");
    m.normalFaces.resize(nf);
    for (std::uint32_t f = 0; f < nf; ++f) {
      std::uint32_t k = r.Count("nFaceVertexIndices", 1);
      if (k != m.faces[f].size()) r.Fail("normal face " + std::to_string(f) + " has another corner count");
      m.normalFaces[f].resize(k);
      for (std::uint32_t& idx : m.normalFaces[f]) {
        idx = r.Uint("faceNormals");
        if (idx >= nn) r.Fail("normal index " + std::to_string(idx) + " out of range");
      }
    }
    m.hasNormals = true;
  }

  void ReadTexCoords(const Node& n, Mesh& m) {
    Reader r = Read(n);
    std::uint32_t nt = r.Count("nTextureCoords", 2);
    // Extra coordinates are read and dropped. For 8 positions and 10 coordinates, all 20 values
    // are consumed and the first 8 pairs kept.
    if (nt < m.positions.size()) r.Fail("fewer texture coordinates than vertices");
    m.texCoords.resize(m.positions.size());
    for (std::uint32_t i = 0; i < nt; ++i) {
      float u = r.Float("u"), v = r.Float("v");
      if (i < m.texCoords.size()) m.texCoords[i] = {u, v};
    }
    m.hasTexCoords = true;
  }

  void ReadVertexColors(const Node& n, Mesh& m) {
    Reader r = Read(n);
    // Each entry takes 5 values, an index followed by r, g, b, a. Colours are sparse: vertices
    // without an entry stay white, and a repeated index keeps its last colour.
    std::uint32_t nc = r.Count("nVertexColors", 5);
    m.vertexColors.assign(m.positions.size(), Vec4{1, 1, 1, 1});
    for (std::uint32_t i = 0; i < nc; ++i) {
      std::uint32_t idx = r.Uint("index");
      if (idx >= m.positions.size()) r.Fail("vertex colour index " + std::to_string(idx) + " out of range");
      Vec4 c{};
      for (float& v : c) v = r.Float("indexColor");
      m.vertexColors[idx] = c;
    }
    m.hasVertexColors = true;
  }

  void ReadMaterialList(const Node& n, Mesh& m) {
    Reader r = Read(n);
    // nMaterials is not checked with Count, because the materials arrive as child objects rather
    // than values, so kMaxMaterials bounds it instead.
    std::uint32_t nm = r.Uint("nMaterials");
    if (nm > kMaxMaterials) r.Fail("more than " + std::to_string(kMaxMaterials) + " materials");
    std::uint32_t ni = r.Count("nFaceIndexes", 1);
    std::vector<std::uint32_t> idx(ni);
    for (std::uint32_t& v : idx) {
      v = r.Uint("faceIndexes");
      if (v >= nm) r.Fail("material index " + std::to_string(v) + " out of range");
    }
    if (ni == 0 && !m.faces.empty()) r.Fail("no face indexes");
    // Fewer indexes than faces: the last one stands for the rest.
    m.faceMaterials.resize(m.faces.size());
    // Example: 5 faces with indexes {0, 1} give {0, 1, 1, 1, 1}. When there are no faces, the loop
    // never runs, so ni - 1 is never used.
    for (std::size_t f = 0; f < m.faces.size(); ++f) m.faceMaterials[f] = idx[std::min<std::size_t>(f, ni - 1)];
    for (const Node& c : n.children) {
      if (c.isReference) {
        const Node* mat = Resolve(c, "Material");
        if (!mat) r.Fail("reference to an unknown material '" + c.name + "'");
        m.materials.push_back(ReadMaterial(*mat));
      } else if (c.type == "Material") {
        m.materials.push_back(ReadMaterial(c));
      }
    }
    // Inline and referenced materials are collected in child order; any beyond nMaterials are
    // dropped by the resize below.
    if (m.materials.size() < nm)
      r.Fail("names " + std::to_string(nm) + " materials but gives " + std::to_string(m.materials.size()));
    m.materials.resize(nm);
    m.hasMaterialList = true;
  }

  void ReadSkinWeights(const Node& n, Mesh& m) {
    // Checked before reading, so a mesh holds at most kMaxBones skin weight lists.
    if (m.skinWeights.size() >= kMaxBones)
      Reader(n).Fail("mesh has more than " + std::to_string(kMaxBones) + " skin weights");
    Reader r = Read(n);
    SkinWeights s;
    s.transformNodeName = r.String("transformNodeName");
    // Each weight costs two values, its vertex index and its weight, which must both follow.
    std::uint32_t nw = r.Count("nWeights", 2);
    s.vertexIndices.resize(nw);
    for (std::uint32_t& v : s.vertexIndices) {
      v = r.Uint("vertexIndices");
      if (v >= m.positions.size()) r.Fail("skin vertex index " + std::to_string(v) + " out of range");
    }
    s.weights.resize(nw);
    for (float& w : s.weights) w = r.Float("weights");
    s.matrixOffset = r.Matrix("matrixOffset");
    m.skinWeights.push_back(std::move(s));
  }

  AnimationSet ReadAnimationSet(const Node& n) {
    Charge(sets_, 1, kMaxAnimationSets, "animation sets", n);
    AnimationSet set;
    set.name = n.name;
    for (const Node& c : n.children) {
      // Only inline Animation children are read; references inside a set are ignored.
      if (!c.isReference && c.type == "Animation") set.animations.push_back(ReadAnimation(c));
    }
    return set;
  }

  Animation ReadAnimation(const Node& n) {
    Charge(animations_, 1, kMaxAnimations, "animations", n);
    Animation a;
    a.name = n.name;
    for (const Node& c : n.children) {
      if (c.isReference) {
        // The first reference names the driven frame, later ones are ignored, and an animation
        // without one is refused below.
        if (a.frameName.empty()) a.frameName = c.name;
      } else if (c.type == "AnimationKey") {
        a.keys.push_back(ReadKeys(c));
      } else if (c.type == "AnimationOptions") {
        Reader r = Read(c);
        // Any nonzero value means closed; without AnimationOptions the animation stays closed.
        a.closed = r.Uint("openclosed") != 0;
      }
    }
    if (a.frameName.empty()) Reader(n).Fail("animation names no frame");
    return a;
  }

  AnimationKeys ReadKeys(const Node& n) {
    Reader r = Read(n);
    AnimationKeys k;
    std::uint32_t type = r.Uint("keyType");
    std::size_t want = 0;
    // Values per key by type: rotation 4 (w, x, y, z), scale and position 3, matrix 16; type 3 and
    // anything above 4 are refused.
    switch (type) {
      case 0: want = 4; break;
      case 1:
      case 2: want = 3; break;
      case 4: want = 16; break;
      default: r.Fail("unknown key type " + std::to_string(type));
    }
    k.type = static_cast<KeyType>(type);
    // Each key takes its time, its value count and its values, so 10 position keys need at least
    // 10 × 5 = 50 values.
    std::uint32_t nk = r.Count("nKeys", 2 + want);
    Charge(keys_, nk, kMaxKeys, "animation keys", n);
    k.keys.resize(nk);
    for (Key& key : k.keys) {
      key.time = r.Uint("time");
      std::uint32_t nv = r.Uint("nValues");
      if (nv != want) r.Fail("key with " + std::to_string(nv) + " values for key type " + std::to_string(type));
      key.values.resize(nv);
      for (float& v : key.values) v = r.Float("values");
    }
    // stable_sort keeps file order among keys that share a time.
    std::stable_sort(k.keys.begin(), k.keys.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
    return k;
  }

  // Refers to the parsed tree, which must outlive the Builder; Parse keeps it alive for the whole
  // build.
  const std::vector<Node>& top_;
  std::map<std::string, const Node*> named_;
  std::map<std::string, bool> referenced_;
  std::size_t built_ = 0;
  std::size_t frames_ = 0, meshes_ = 0, corners_ = 0, sets_ = 0, animations_ = 0, keys_ = 0;
};

// Template bodies contain brackets and other characters the data lexer refuses; they are removed
// before lexing so that the object parser only sees objects.
std::string StripTemplates(const std::string& text, std::size_t start) {
  // The header prefix is copied unchanged, so the lexer's start offset of 16 still points past the
  // header in the output.
  std::string out = text.substr(0, start);
  std::size_t i = start;
  while (i < text.size()) {
    char c = text[i];
    // Strings are copied whole, so the word template inside a string is not taken as a
    // declaration; an unterminated string copies the rest of the text.
    if (c == '"') {
      std::size_t end = text.find('"', i + 1);
      if (end == std::string::npos) end = text.size() - 1;
      out.append(text, i, end - i + 1);
      i = end + 1;
      continue;
    }
    if (c == '#' || (c == '/' && i + 1 < text.size() && text[i + 1] == '/')) {
      while (i < text.size() && text[i] != '\n') out.push_back(text[i++]);
      continue;
    }
    bool wordStart = (i == 0 || !IsIdentChar(text[i - 1]));
    // Matches template only as a whole word. Everything from it to the matching closing brace is
    // dropped, including the template's name, and depth counting lets nested braces close
    // correctly.
    if (wordStart && text.compare(i, 8, "template") == 0 && (i + 8 >= text.size() || !IsIdentChar(text[i + 8]))) {
      std::size_t open = text.find('{', i);
      if (open == std::string::npos) throw ParseError("template without a body");
      int depth = 0;
      std::size_t j = open;
      for (; j < text.size(); ++j) {
        if (text[j] == '{') ++depth;
        if (text[j] == '}' && --depth == 0) break;
        // Newlines inside a removed template are still emitted, so the lexer's line numbers match
        // the original text.
        if (text[j] == '\n') out.push_back('\n');  // keep line numbers
      }
      if (j >= text.size()) throw ParseError("file ends inside a template");
      i = j + 1;
      continue;
    }
    out.push_back(c);
    ++i;
  }
  return out;
}

}  // namespace

File Parse(const std::string& text) {
  // Header: "xof " + version (4) + format (4) + float size (4).
  if (text.size() < 16 || text.compare(0, 4, "xof ") != 0) throw ParseError("not an X file (bad header)");
  // Bytes 4 to 7 are the version, bytes 8 to 11 the format and bytes 12 to 15 the float size. Both
  // float sizes are accepted because numbers are parsed from text either way.
  if (text.compare(8, 4, "txt ") != 0) throw ParseError("only the text X format is supported (bad header)");
  std::string floats = text.substr(12, 4);
  if (floats != "0032" && floats != "0064") throw ParseError("bad float size in header");
  for (int i = 4; i < 8; ++i)
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) throw ParseError("bad version in header");

  // Strip, lex and parse into a tree, then build the File; any stage may throw ParseError.
  std::string body = StripTemplates(text, 16);
  Lexer lex(body, 16);
  TreeParser parser(lex);
  std::vector<Node> top = parser.ParseTop();
  return Builder(top).Build();
}

File ParseFile(const std::string& windowsPath) {
  std::string text;
  // The read is refused past kMaxFileBytes, and a failed or oversized read becomes a ParseError
  // like any malformed content.
  if (!compat::ReadSmallFile(compat::ResolveReadPath(windowsPath), kMaxFileBytes, &text))
    throw ParseError("cannot read '" + windowsPath + "', or it is larger than " + std::to_string(kMaxFileBytes) +
                     " bytes");
  return Parse(text);
}

}  // namespace compat::xfile
