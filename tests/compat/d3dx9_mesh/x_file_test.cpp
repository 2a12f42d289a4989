// The text X-file reader: structure, values, references, and refusal of malformed files.
#include "compat/d3dx9/mesh/x_file.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>

#include "support/repeat.h"

namespace {

using compat::xfile::File;
using compat::xfile::Parse;
using compat::xfile::ParseError;
using namespace compat::xfile;

// The fixture covers an ignored template, both comment styles, a material declared at top level
// and used by name from a mesh's material list, nested frames with matrices, unknown objects with
// children of their own, a mesh outside any frame, and animations that name their frame in braces.
const char* kHierarchy = R"(xof 0303txt 0032
// a comment
template Unused {
 <3D82AB43-62DA-11cf-AB39-0020AF71E433>
 array FLOAT values[3];
 [...]
}
Header { 1; 0; 1; }
Material Shared {
 1.0; 0.0; 0.0; 1.0;;
 5.0;
 0.1; 0.2; 0.3;;
 0.0; 0.0; 0.5;;
 TextureFilename { "data\\xfile\\texture/Wall01.TGA"; }
}
Frame Root {
 FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 1,2,3,1;; }
 Frame Child {
  FrameTransformMatrix { 2,0,0,0, 0,2,0,0, 0,0,2,0, 0,0,0,1;; }
  Mesh Quad {
   4;
   0;0;0;, 1;0;0;, 1;1;0;, 0;1;0;;
   1;
   4;0,1,2,3;;
   MeshNormals { 2; 0;0;-1;, 0;0;1;; 1; 4;0,0,1,1;; }
   MeshTextureCoords { 4; 0;1;, 1;1;, 1;0;, 0;0;; }
   MeshMaterialList { 1; 1; 0;; { Shared } }
   UnknownThing { 1; 2; 3; SubThing { 4; } }
  }
 }
 Frame Sibling { }
}
# hash comment
Mesh Loose { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; }
AnimTicksPerSecond { 30; }
AnimationSet Walk {
 Animation { { Child } AnimationKey { 2; 2; 0;3;0,0,0;;, 30;3;3,0,0;;; } AnimationOptions { 1; 0; } }
}
AnimationSet Stand { Animation A { { Root } AnimationKey { 0; 1; 0;4;1,0,0,0;;; } } }
)";

TEST(XFileParse, ReadsHierarchyMeshesMaterialsAndAnimations) {
  File f = Parse(kHierarchy);
  ASSERT_EQ(f.frames.size(), 2u);  // Root, and an unnamed holder of the loose mesh
  const auto& root = f.frames[0];
  EXPECT_EQ(root.name, "Root");
  // The matrix is kept as 16 floats in file order, so Root's last row "1,2,3,1" puts 1 at index 12
  // and 3 at index 14.
  EXPECT_FLOAT_EQ(root.transform[12], 1.0f);
  EXPECT_FLOAT_EQ(root.transform[14], 3.0f);
  ASSERT_EQ(root.children.size(), 2u);
  const auto& child = root.children[0];
  EXPECT_EQ(child.name, "Child");
  // Child's matrix starts with 2, a uniform scale.
  EXPECT_FLOAT_EQ(child.transform[0], 2.0f);
  EXPECT_EQ(root.children[1].name, "Sibling");
  ASSERT_EQ(child.meshes.size(), 1u);
  const auto& m = child.meshes[0];
  EXPECT_EQ(m.name, "Quad");
  EXPECT_EQ(m.positions.size(), 4u);
  ASSERT_EQ(m.faces.size(), 1u);
  // The face is written "4;0,1,2,3;;" and keeps its four corners; the reader does not split it
  // into triangles.
  EXPECT_EQ(m.faces[0].size(), 4u);
  EXPECT_TRUE(m.hasNormals);
  EXPECT_TRUE(m.hasTexCoords);
  // Index [0][1] is the second value of the first pair "0;1;".
  EXPECT_FLOAT_EQ(m.texCoords[0][1], 1.0f);
  ASSERT_EQ(m.materials.size(), 1u);
  // The mesh reaches this material only through the reference "{ Shared }". Its values come from
  // the top-level object: face colour 1,0,0,1, power 5.0, and an emissive colour whose third value
  // is 0.5.
  EXPECT_FLOAT_EQ(m.materials[0].faceColor[0], 1.0f);
  EXPECT_FLOAT_EQ(m.materials[0].power, 5.0f);
  EXPECT_FLOAT_EQ(m.materials[0].emissiveColor[2], 0.5f);
  EXPECT_TRUE(m.materials[0].hasTexture);
  // Handed on exactly as stored (the escape stays as written).
  EXPECT_EQ(m.materials[0].textureFilename, "data\\\\xfile\\\\texture/Wall01.TGA");
  // The loose mesh is wrapped in an unnamed frame, placed after Root in file order.
  EXPECT_EQ(f.frames[1].name, "");
  EXPECT_EQ(f.frames[1].meshes.size(), 1u);

  EXPECT_TRUE(f.hasTicksPerSecond);
  EXPECT_EQ(f.ticksPerSecond, 30u);
  ASSERT_EQ(f.animationSets.size(), 2u);
  EXPECT_EQ(f.animationSets[0].name, "Walk");
  EXPECT_EQ(f.animationSets[1].name, "Stand");
  const auto& a = f.animationSets[0].animations[0];
  // The frame name comes from the braced reference "{ Child }".
  EXPECT_EQ(a.frameName, "Child");
  ASSERT_EQ(a.keys.size(), 1u);
  // Key type 2 with two keys; the second is "30;3;3,0,0;;", so its time is 30 and its first value
  // is 3.
  ASSERT_EQ(a.keys[0].keys.size(), 2u);
  EXPECT_EQ(a.keys[0].keys[1].time, 30u);
  EXPECT_FLOAT_EQ(a.keys[0].keys[1].values[0], 3.0f);
}

TEST(XFileParse, DefaultsWithoutTicksPerSecond) {
  File f = Parse("xof 0303txt 0032\nFrame F { }\n");
  EXPECT_FALSE(f.hasTicksPerSecond);
  // With no AnimTicksPerSecond object in the file, the count falls back to 4800.
  EXPECT_EQ(f.ticksPerSecond, 4800u);
}

// The description labels the case in output and also gives the test its name.
struct BadCase {
  const char* what;
  std::string text;
};

// Listed by what is wrong, not as a dump of the case's bytes.
void PrintTo(const BadCase& c, std::ostream* os) { *os << c.what; }

class XFileMalformed : public ::testing::TestWithParam<BadCase> {};

TEST_P(XFileMalformed, ThrowsParseError) {
  // Only ParseError counts: any other exception, or none, fails the case, and the description
  // shows which case it was.
  EXPECT_THROW(Parse(GetParam().text), ParseError) << GetParam().what;
}

const std::string kH = "xof 0303txt 0032\n";
// A valid triangle mesh left unclosed, so a case can append one child object and then close both
// it and the mesh.
const std::string kTri = "Mesh M { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; ";

// "truncated mesh data" is listed as TruncatedMeshData.
std::string CaseName(const ::testing::TestParamInfo<BadCase>& info) {
  // Test names may hold only letters and digits. Each run of other characters is dropped and the
  // next letter is capitalised, so "face index out of range" becomes FaceIndexOutOfRange. The
  // descriptions must therefore stay distinct.
  std::string name;
  bool upper = true;
  for (const char* c = info.param.what; *c; ++c) {
    if (!std::isalnum(static_cast<unsigned char>(*c))) {
      upper = true;
    } else {
      name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(*c))) : *c;
      upper = false;
    }
  }
  return name;
}

// Count errors include a count far above the data (300 vertices given, 3 present), a corner count
// that fits in 32 bits but has no data behind it, a negative count, a NaN and a fraction. Key
// cases use type 3, and type 2 with four values where the position keys above have three.
INSTANTIATE_TEST_SUITE_P(
    Cases, XFileMalformed,
    ::testing::Values(
        BadCase{"empty", ""}, BadCase{"wrong magic", "xyz 0303txt 0032\nFrame F {}"},
        BadCase{"binary format", "xof 0303bin 0032\nFrame F {}"},
        BadCase{"bad float size", "xof 0303txt 0016\nFrame F {}"},
        BadCase{"truncated object", kH + "Frame F { Frame G { "},
        BadCase{"truncated mesh data", kH + "Mesh M { 3; 0;0;0;, 1;0;0;"},
        BadCase{"vertex count beyond data", kH + "Mesh M { 300; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; }"},
        BadCase{"face count beyond data", kH + "Mesh M { 3; 0;0;0;, 1;0;0;, 0;1;0;; 7; 3;0,1,2;; }"},
        BadCase{"huge corner count", kH + "Mesh M { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 4000000000;0,1,2;; }"},
        BadCase{"face index out of range", kH + "Mesh M { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,3;; }"},
        BadCase{"negative count", kH + "Mesh M { -3; 0;0;0;; 0;; }"},
        BadCase{"count not a number", kH + "Mesh M { -nan; 0;0;0;; 0;; }"},
        BadCase{"fractional count", kH + "Mesh M { 2.5; 0;0;0;, 1;1;1;, 2;2;2;; 0;; }"},
        BadCase{"normal index out of range", kH + kTri + "MeshNormals { 1; 0;0;1;; 1; 3;0,0,1;; } }"},
        BadCase{"normal faces differ", kH + kTri + "MeshNormals { 1; 0;0;1;; 2; 3;0,0,0;, 3;0,0,0;; } }"},
        BadCase{"too few texture coordinates", kH + kTri + "MeshTextureCoords { 2; 0;0;, 1;1;; } }"},
        BadCase{"material index out of range",
                kH + kTri + "MeshMaterialList { 1; 1; 1;; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; } } }"},
        BadCase{"missing material", kH + kTri + "MeshMaterialList { 2; 1; 1;; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; } } }"},
        BadCase{"unknown material reference", kH + kTri + "MeshMaterialList { 1; 1; 0;; { Nowhere } } }"},
        BadCase{"skin vertex out of range",
                kH + kTri + "SkinWeights { \"B\"; 1; 5; 1.0; 1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;; } }"},
        BadCase{"unknown key type", kH + "AnimationSet S { Animation { {F} AnimationKey { 3; 1; 0;3;0,0,0;;; } } }"},
        BadCase{"key value count", kH + "AnimationSet S { Animation { {F} AnimationKey { 2; 1; 0;4;0,0,0,0;;; } } }"},
        BadCase{"unterminated string", kH + "Material M { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; TextureFilename { \"abc } }"},
        BadCase{"stray character", kH + "Frame F { @ }"}),
    CaseName);

// A file may hold and build only so much: one mesh of 1,000 vertices referenced by 700 frames
// would build 2.1 million values (the same with 5,000 references made 15 million vertices).
TEST(XFileParse, RefusesAFileThatBuildsTooMuch) {
  std::string text = "xof 0303txt 0032\nMesh Big { 1000; ";
  // Vertex i is "i;0;0;,"; the ";" appended next ends the list.
  for (int i = 0; i < 1000; ++i) text += std::to_string(i) + ";0;0;,";
  text += "; 1; 3;0,1,2;; }\n";
  auto frames = [](int count) {
    std::string s;
    // Each frame references Big by name, so each builds its own copy of the 1,000 vertices.
    for (int i = 0; i < count; ++i) s += "Frame F" + std::to_string(i) + " { { Big } }\n";
    return s;
  };
  // 100 copies of 1,000 three-value vertices build 300,000 values, which is accepted.
  EXPECT_EQ(Parse(text + frames(100)).frames.size(), 100u);
  try {
    // 700 copies build 2.1 million values, which must be refused with a message that says so.
    Parse(text + frames(700));
    ADD_FAILURE() << "no error";
  } catch (const ParseError& e) {
    EXPECT_NE(std::string(e.what()).find("builds more than"), std::string::npos) << e.what();
  }
}


// The sixteen values of an identity matrix, used as each skin weight's offset matrix.
const std::string kIdentity = "1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1;;";
const std::string kMaterial = "Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; }\n";

std::string Siblings(std::size_t n) { return kH + Repeat(n, "Frame {}\n"); }
// Opens `depth` frames one inside another, then closes them all.
std::string Nested(std::size_t depth) { return kH + Repeat(depth, "Frame {") + Repeat(depth, "}"); }
std::string MeshReferences(std::size_t n) { return kH + "Mesh T { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; }\n" + Repeat(n, "Frame { { T } }\n"); }
// One face with n corners, each using index 0; the trailing "0," is ended by the ";" that follows.
std::string Corners(std::size_t n) { return kH + "Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; " + std::to_string(n) + ";" + Repeat(n, "0,") + ";; }"; }
std::string Materials(std::size_t n) {
  // Declares n materials while the single face uses only index 0.
  return kH + kTri + "MeshMaterialList { " + std::to_string(n) + "; 1; 0;;\n" + Repeat(n, kMaterial) + "} }";
}
std::string Bones(std::size_t n) {
  // Frame B exists so that each SkinWeights entry can name it; each entry puts a weight of 1.0 on
  // vertex 0.
  return kH + "Frame B {}\n" + kTri + Repeat(n, "SkinWeights { \"B\"; 1; 0; 1.0; " + kIdentity + " }\n") + "}";
}
std::string Sets(std::size_t n) { return kH + Repeat(n, "AnimationSet {}\n"); }
std::string Animations(std::size_t n) { return kH + "AnimationSet { " + Repeat(n, "Animation { {F} }\n") + "}"; }
std::string Keys(std::size_t n) {
  return kH + "AnimationSet { Animation { {F} AnimationKey { 1; " + std::to_string(n) + "; " +
         Repeat(n, "0;3;1,1,1;;,") + "; } } }";
}

struct LimitCase {
  // The text the refusal message must contain.
  const char* what;  // as the refusal names it
  std::size_t limit;
  std::string (*make)(std::size_t);
};

// Each limit takes a file at it and refuses one past it, naming what there was too much of.
TEST(XFileParse, LimitsTakeWhatTheyAllowAndRefuseOneMore) {
  // Nesting is given kMaxDepth + 1 as its limit, so kMaxDepth + 1 nested frames must parse and
  // kMaxDepth + 2 must be refused.
  const LimitCase cases[] = {
      {"frames", kMaxFrames, Siblings},
      {"nested too deeply", kMaxDepth + 1, Nested},
      {"meshes", kMaxMeshes, MeshReferences},
      {"face corners", kMaxCorners, Corners},
      {"materials", kMaxMaterials, Materials},
      {"skin weights", kMaxBones, Bones},
      {"animation sets", kMaxAnimationSets, Sets},
      {"animations", kMaxAnimations, Animations},
      {"animation keys", kMaxKeys, Keys},
  };
  for (const LimitCase& c : cases) {
    // Labels any failure below with the case that produced it.
    SCOPED_TRACE(c.what);
    // A file exactly at the limit must parse.
    EXPECT_NO_THROW(Parse(c.make(c.limit)));
    try {
      // One past the limit must throw a ParseError whose message names what there was too much of.
      Parse(c.make(c.limit + 1));
      ADD_FAILURE() << "no error";
    } catch (const ParseError& e) {
      EXPECT_NE(std::string(e.what()).find(c.what), std::string::npos) << e.what();
    }
  }
}

}  // namespace
