// The text X-file reader: structure, values, references, and refusal of malformed files.
#include "compat/d3dx9/mesh/x_file.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using compat::xfile::File;
using compat::xfile::Parse;
using compat::xfile::ParseError;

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
  EXPECT_FLOAT_EQ(root.transform[12], 1.0f);
  EXPECT_FLOAT_EQ(root.transform[14], 3.0f);
  ASSERT_EQ(root.children.size(), 2u);
  const auto& child = root.children[0];
  EXPECT_EQ(child.name, "Child");
  EXPECT_FLOAT_EQ(child.transform[0], 2.0f);
  EXPECT_EQ(root.children[1].name, "Sibling");
  ASSERT_EQ(child.meshes.size(), 1u);
  const auto& m = child.meshes[0];
  EXPECT_EQ(m.name, "Quad");
  EXPECT_EQ(m.positions.size(), 4u);
  ASSERT_EQ(m.faces.size(), 1u);
  EXPECT_EQ(m.faces[0].size(), 4u);
  EXPECT_TRUE(m.hasNormals);
  EXPECT_TRUE(m.hasTexCoords);
  EXPECT_FLOAT_EQ(m.texCoords[0][1], 1.0f);
  ASSERT_EQ(m.materials.size(), 1u);
  EXPECT_FLOAT_EQ(m.materials[0].faceColor[0], 1.0f);
  EXPECT_FLOAT_EQ(m.materials[0].power, 5.0f);
  EXPECT_FLOAT_EQ(m.materials[0].emissiveColor[2], 0.5f);
  EXPECT_TRUE(m.materials[0].hasTexture);
  // Handed on exactly as stored (the escape stays as written).
  EXPECT_EQ(m.materials[0].textureFilename, "data\\\\xfile\\\\texture/Wall01.TGA");
  EXPECT_EQ(f.frames[1].name, "");
  EXPECT_EQ(f.frames[1].meshes.size(), 1u);

  EXPECT_TRUE(f.hasTicksPerSecond);
  EXPECT_EQ(f.ticksPerSecond, 30u);
  ASSERT_EQ(f.animationSets.size(), 2u);
  EXPECT_EQ(f.animationSets[0].name, "Walk");
  EXPECT_EQ(f.animationSets[1].name, "Stand");
  const auto& a = f.animationSets[0].animations[0];
  EXPECT_EQ(a.frameName, "Child");
  ASSERT_EQ(a.keys.size(), 1u);
  ASSERT_EQ(a.keys[0].keys.size(), 2u);
  EXPECT_EQ(a.keys[0].keys[1].time, 30u);
  EXPECT_FLOAT_EQ(a.keys[0].keys[1].values[0], 3.0f);
}

TEST(XFileParse, DefaultsWithoutTicksPerSecond) {
  File f = Parse("xof 0303txt 0032\nFrame F { }\n");
  EXPECT_FALSE(f.hasTicksPerSecond);
  EXPECT_EQ(f.ticksPerSecond, 4800u);
}

struct BadCase {
  const char* what;
  std::string text;
};

class XFileMalformed : public ::testing::TestWithParam<BadCase> {};

TEST_P(XFileMalformed, ThrowsParseError) {
  EXPECT_THROW(Parse(GetParam().text), ParseError) << GetParam().what;
}

const std::string kH = "xof 0303txt 0032\n";
const std::string kTri = "Mesh M { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; ";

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
        BadCase{"stray character", kH + "Frame F { @ }"}));

// A file may hold and build only so much: one mesh of 1,000 vertices referenced by 700 frames
// would build 2.1 million values (the same with 5,000 references made 15 million vertices).
TEST(XFileParse, RefusesAFileThatBuildsTooMuch) {
  std::string text = "xof 0303txt 0032\nMesh Big { 1000; ";
  for (int i = 0; i < 1000; ++i) text += std::to_string(i) + ";0;0;,";
  text += "; 1; 3;0,1,2;; }\n";
  auto frames = [](int count) {
    std::string s;
    for (int i = 0; i < count; ++i) s += "Frame F" + std::to_string(i) + " { { Big } }\n";
    return s;
  };
  EXPECT_EQ(Parse(text + frames(100)).frames.size(), 100u);
  try {
    Parse(text + frames(700));
    ADD_FAILURE() << "no error";
  } catch (const ParseError& e) {
    EXPECT_NE(std::string(e.what()).find("builds more than"), std::string::npos) << e.what();
  }
}

}  // namespace
