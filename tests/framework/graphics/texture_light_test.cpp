// The shared texture list and the lights, against a recording device.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "recording_device.h"
#include "framework/graphics/directx9.h"
#include "framework/graphics/light.h"
#include "framework/graphics/safe_texture.h"
#include "support/repeat.h"

namespace {

namespace fs = std::filesystem;

// Writes an 18-byte header and then one 4-byte texel, in binary mode so no byte is altered on the
// way out; every Textures test loads this file, so its bytes must stay something CreateTexture
// accepts.
void WriteTinyTga(const fs::path& path) {
  std::ofstream f(path, std::ios::binary);
  unsigned char header[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 32, 8};
  unsigned char texel[4] = {1, 2, 3, 4};
  f.write(reinterpret_cast<char*>(header), 18);
  f.write(reinterpret_cast<char*>(texel), 4);
}

class Textures : public ::testing::Test {
 protected:
  // ResetCounts runs after InitSafeSetState, so any device calls made while setting up state are
  // not counted by the test bodies that read device_.Count.
  void SetUp() override {
    g_Device = &device_;
    CDirectX9::InitSafeSetState();
    device_.ResetCounts();
    // The folder name carries the process id, so test processes running at the same time never
    // share a folder; TearDown removes it and everything in it.
    dir_ = fs::temp_directory_path() / ("graphics_test_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    WriteTinyTga(dir_ / "a.tga");
    file_ = (dir_ / "a.tga").string();
  }
  void TearDown() override {
    fs::remove_all(dir_);
    // Every bound slot is emptied before the device pointer is cleared, so no test starts with a
    // slot still naming an entry from the last one; the entries themselves are not released here.
    for (CD3DSafeTexture& slot : g_BoundTextures) slot.entry = nullptr;
    g_Device = nullptr;
  }
  // Reads the size under g_TextureListLock; tests compare it with a size taken at their start
  // rather than with zero, since other entries may already be listed.
  std::size_t Listed() {
    std::lock_guard<std::mutex> guard(g_TextureListLock);
    return g_TextureList.size();
  }
  RecordingDevice device_;
  fs::path dir_;
  std::string file_;
};

TEST_F(Textures, OneFileIsSharedUntilItsLastHandleIsReleased) {
  std::size_t before = Listed();
  CD3DSafeTexture a, b;
  // Two loads of one file must hand back the same entry, with a count of 2 and only one new list
  // entry.
  CDirectX9::CreateTexture(file_.c_str(), &a);
  CDirectX9::CreateTexture(file_.c_str(), &b);
  ASSERT_EQ(a.entry, b.entry);
  EXPECT_EQ(a.entry->referenceCount, 2);
  EXPECT_EQ(Listed(), before + 1);
  IDirect3DTexture9* first = a.GetTexture();
  // Releasing one of two handles leaves the other on the same texture object with a count of 1.
  CDirectX9::ReleaseTexture(&a);
  EXPECT_EQ(b.GetTexture(), first);
  EXPECT_EQ(b.entry->referenceCount, 1);
  // The last release clears the handle's entry and takes the entry off the list, so a later load
  // of the same file starts again at a count of one.
  CDirectX9::ReleaseTexture(&b);
  EXPECT_EQ(b.entry, nullptr);
  EXPECT_EQ(Listed(), before);
  CD3DSafeTexture c;
  CDirectX9::CreateTexture(file_.c_str(), &c);
  EXPECT_EQ(c.entry->referenceCount, 1);
  CDirectX9::ReleaseTexture(&c);
}

TEST_F(Textures, EverySpellingOfOneFileSharesOneEntry) {
  fs::create_directories(dir_ / "sub");
  fs::create_symlink(dir_ / "a.tga", dir_ / "sub" / "link.tga");
  WriteTinyTga(dir_ / "b.tga");
  const fs::path old = fs::current_path();
  // The working directory is process-wide; every relative spelling below is read against dir_, and
  // the old directory is put back before any check runs.
  fs::current_path(dir_);
  // Separators of both kinds, letter case, repeated separators, "." and ".." steps, a symbolic
  // link and very long names: all twelve must reach the entry of the absolute path file_, so the
  // lookup cannot compare the text as given.
  const std::string spellings[] = {
      file_, ".\\a.tga", "./a.tga", "a.tga", "A.TGA", ".//a.tga", "sub/../a.tga", "SUB\\..\\A.tga",
      (dir_ / "sub" / "." / ".." / "a.tga").string(), "sub/link.tga",
      Repeat(1500, "./") + "a.tga",       // longer than names were once kept
      Repeat(500, "sub/../") + "a.tga"};  // 1,000 folders
  std::size_t before = Listed();
  std::vector<CD3DSafeTexture> handles(std::size(spellings));
  for (std::size_t i = 0; i < handles.size(); ++i) CDirectX9::CreateTexture(spellings[i].c_str(), &handles[i]);
  CD3DSafeTexture other;
  // b.tga is a different file, reached through an upper-case spelling; it must get an entry of its
  // own, which is why the list grows by exactly two.
  CDirectX9::CreateTexture("B.tga", &other);
  fs::current_path(old);

  EXPECT_EQ(Listed(), before + 2);
  for (std::size_t i = 0; i < handles.size(); ++i) EXPECT_EQ(handles[i].entry, handles[0].entry) << spellings[i];
  // Each load that finds an existing entry adds one reference, so the count equals the twelve
  // handles.
  EXPECT_EQ(handles[0].entry->referenceCount, static_cast<int>(handles.size()));
  EXPECT_NE(other.entry, handles[0].entry);
  for (CD3DSafeTexture& h : handles) CDirectX9::ReleaseTexture(&h);
  CDirectX9::ReleaseTexture(&other);
  EXPECT_EQ(Listed(), before);
}

// A file whose own full path is about 1,500 bytes, past the 1,023 that keys were once cut to: every
// spelling of it, short or long, finds its one entry, and a second file in the same folder, whose
// path differs from the first only after those 1,023 bytes, has an entry of its own.
TEST_F(Textures, AFileWhoseFullPathIsLongerThanKeysWereOnceCutLoadsOnce) {
  // Six folders of 240 copies of one letter each, "a" through "f"; the six names and their
  // separators alone come to 1,446 bytes, hence the check that the full path passes 1,450.
  fs::path deep = dir_;
  std::string fromDir;
  for (char c : std::string("abcdef")) {
    const std::string folder(240, c);
    deep /= folder;
    fromDir += folder + "/";
  }
  fs::create_directories(deep);
  WriteTinyTga(deep / "a.tga");
  WriteTinyTga(deep / "b.tga");
  // The link "short" gives a short spelling of the same deep folder.
  fs::create_directory_symlink(deep, dir_ / "short");
  // canonical resolves links, dots and separators; this is the name the entry is expected to
  // carry.
  const std::string full = fs::canonical(deep / "a.tga").string();
  ASSERT_GT(full.size(), 1450u);

  const fs::path old = fs::current_path();
  fs::current_path(dir_);
  std::string upper = fromDir;
  // Only lower-case folders exist on disk, so the upper-case chain reaches the file only through
  // the same case folding the previous test relies on.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const std::string spellings[] = {full, fromDir + "a.tga", upper + "A.TGA", "short/a.tga", ".\\Short\\\\a.tga",
                                   fromDir + "../" + std::string(240, 'f') + "//./a.tga"};
  const std::size_t before = Listed();
  std::vector<CD3DSafeTexture> handles(std::size(spellings));
  for (std::size_t i = 0; i < handles.size(); ++i) CDirectX9::CreateTexture(spellings[i].c_str(), &handles[i]);
  CD3DSafeTexture other;
  CDirectX9::CreateTexture("short/b.tga", &other);
  fs::current_path(old);

  EXPECT_EQ(Listed(), before + 2);
  for (std::size_t i = 0; i < handles.size(); ++i) EXPECT_EQ(handles[i].entry, handles[0].entry) << "spelling " << i;
  EXPECT_EQ(handles[0].entry->name, full);
  EXPECT_EQ(handles[0].entry->referenceCount, static_cast<int>(handles.size()));
  EXPECT_NE(other.entry, handles[0].entry);
  EXPECT_EQ(other.entry->name, fs::canonical(deep / "b.tga").string());
  for (CD3DSafeTexture& h : handles) CDirectX9::ReleaseTexture(&h);
  CDirectX9::ReleaseTexture(&other);
  EXPECT_EQ(Listed(), before);
}

// A name longer than any path the system opens is refused whole, though "./" over and over would
// lead to the file.
TEST_F(Textures, ANameLongerThanAnyPathIsRefusedWithTheUsualMessage) {
  const fs::path old = fs::current_path();
  fs::current_path(dir_);
  // 2,100 copies of "./" plus "a.tga" make a 4,205-byte name.
  const std::string name = Repeat(2100, "./") + "a.tga";
  std::size_t before = Listed();
  CD3DSafeTexture t;
  std::string message;
  try {
    CDirectX9::CreateTexture(name.c_str(), &t);
  } catch (const char* m) {
    message = m;
  }
  fs::current_path(old);
  const std::string expected = "Failed CD3DSafeTexture::CreateTexture D3DXCreateTextureFromFile[" + name + "]";
  // The message is cut to 1,023 characters, so the expected text is cut the same way; with this
  // name the cut falls inside the repeated "./".
  EXPECT_EQ(message, expected.substr(0, 1023));  // the message buffer's length
  EXPECT_EQ(t.GetTexture(), nullptr);
  EXPECT_EQ(Listed(), before);
  CDirectX9::ReleaseTexture(&t);
}

TEST_F(Textures, PlaneTexturesAreNumberedAndNeverShared) {
  // The counter is global and earlier tests may have moved it, so names are checked relative to
  // its value here.
  int n = g_PlaneTextureCounter;
  CD3DSafeTexture a, b;
  CDirectX9::CreatePlaneTexture(256, 256, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &a);
  CDirectX9::CreatePlaneTexture(256, 256, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &b);
  // Names follow the counter: if n were 3, a would be "__PlaneTexture3" and b "__PlaneTexture4",
  // each its own entry.
  EXPECT_EQ(std::string(a.entry->name), "__PlaneTexture" + std::to_string(n));
  EXPECT_EQ(std::string(b.entry->name), "__PlaneTexture" + std::to_string(n + 1));
  EXPECT_NE(a.entry, b.entry);
  CDirectX9::ReleaseTexture(&a);
  CDirectX9::ReleaseTexture(&b);
  // Makes the device's CreateTexture fail; this message begins "FAILED", unlike the "Failed" of a
  // file load.
  device_.failing.insert("CreateTexture");
  CD3DSafeTexture c;
  try {
    CDirectX9::CreatePlaneTexture(8, 8, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &c);
    ADD_FAILURE();
  } catch (const char* message) {
    EXPECT_STREQ(message, "FAILED CD3DSafeTexture::CreateTexture CreateTexture");
  }
  // Still n + 2 after the failure, so a failed creation uses up no number.
  EXPECT_EQ(g_PlaneTextureCounter, n + 2);
  c.Release();
}

TEST_F(Textures, AFailedLoadNamesTheFileAndLeavesAnUnlistedEntry) {
  std::size_t before = Listed();
  CD3DSafeTexture t;
  try {
    CDirectX9::CreateTexture("missing.tga", &t);
    ADD_FAILURE();
  } catch (const char* message) {
    EXPECT_STREQ(message, "Failed CD3DSafeTexture::CreateTexture D3DXCreateTextureFromFile[missing.tga]");
  }
  // A failed load still leaves an entry on the handle, but with no texture and not on the list.
  ASSERT_NE(t.entry, nullptr);
  EXPECT_EQ(t.GetTexture(), nullptr);
  EXPECT_EQ(Listed(), before);
  // Binding that entry sends a null texture to slot 0, and ReleaseTexture afterwards accepts it
  // and clears the handle.
  CDirectX9::SafeSetTexture(0, &t);  // binds as no texture
  EXPECT_EQ(device_.textures[0], nullptr);
  CDirectX9::ReleaseTexture(&t);
  EXPECT_EQ(t.entry, nullptr);
}

TEST_F(Textures, ReleasingABoundHandleEmptiesItsSlot) {
  CD3DSafeTexture a, b;
  CDirectX9::CreateTexture(file_.c_str(), &a);
  CDirectX9::SafeSetTexture(0, &a);
  EXPECT_EQ(device_.Count("SetTexture"), 1);
  CDirectX9::ReleaseTexture(&a);
  // Releasing a bound handle empties its slot, so the slot no longer names the freed entry.
  EXPECT_EQ(g_BoundTextures[0].entry, nullptr);
  // The new entry may take the old one's memory; binding it still reaches the device.
  CDirectX9::CreateTexture(file_.c_str(), &b);
  CDirectX9::SafeSetTexture(0, &b);
  // The second SetTexture reaches the device because the slot was emptied; a slot still holding
  // the old address could match the new entry and skip the call.
  EXPECT_EQ(device_.Count("SetTexture"), 2);
  CDirectX9::ReleaseTexture(&b);
}

TEST_F(Textures, RestoreRebindsTheListedEntryOfTheSameName) {
  CD3DSafeTexture a;
  CDirectX9::CreateTexture(file_.c_str(), &a);
  CDirectX9::SafeSetTexture(1, &a);
  // Clearing the recorder's textures shows that SafeRestoreTexture sends them again from the bound
  // slots.
  device_.textures.clear();
  CDirectX9::SafeRestoreTexture();
  EXPECT_EQ(device_.textures[1], a.GetTexture());
  // Slot 0 was never bound, so restore leaves it null.
  EXPECT_EQ(device_.textures[0], nullptr);
  CDirectX9::ReleaseTexture(&a);
}

class Lights : public ::testing::Test {
 protected:
  void SetUp() override { g_Device = &device_; }
  void TearDown() override { g_Device = nullptr; }
  // A directional white light; its values only need to be valid for Create.
  static D3DLIGHT9 White() {
    D3DLIGHT9 l{};
    l.Type = D3DLIGHT_DIRECTIONAL;
    l.Diffuse = {1, 1, 1, 0};
    l.Direction = {1, -1, 1};
    return l;
  }
  RecordingDevice device_;
};

TEST_F(Lights, CreateTakesTheLowestFreeIndex) {
  auto a = std::make_unique<CD3DLight>(), b = std::make_unique<CD3DLight>(), c = std::make_unique<CD3DLight>(),
       d = std::make_unique<CD3DLight>();
  a->Create(White());
  b->Create(White());
  c->Create(White());
  // Indices are handed out 0, 1, 2 in the order of Create.
  EXPECT_EQ(c->GetIndex(), 2);
  // Off disables the light on the device and drops its index to kNoIndex, freeing index 1 for the
  // next Create.
  b->Off();
  EXPECT_FALSE(device_.lightEnabled[1]);
  EXPECT_EQ(b->GetIndex(), CD3DLight::kNoIndex);
  d->Create(White());
  EXPECT_EQ(d->GetIndex(), 1);  // 0, 2 and now 1 taken
  a->Off();
  // After a is turned off, 0 is the lowest free index, so b takes it and enables it on the device.
  b->Create(White());
  EXPECT_EQ(b->GetIndex(), 0);
  EXPECT_TRUE(device_.lightEnabled[0]);
  // A second Create without Off in between throws.
  try {
    b->Create(White());
    ADD_FAILURE();
  } catch (const char* message) {
    EXPECT_STREQ(message, "Failed CD3DLight::Create CD3DLight must be Released!!");
  }
}

TEST_F(Lights, DestroyingRemovesExactlyThatLight) {
  std::size_t before = g_LightList.size();
  auto idle = std::make_unique<CD3DLight>();  // no index, stands first
  auto lit = std::make_unique<CD3DLight>();
  lit->Create(White());
  CD3DLight* kept = idle.get();
  // Destroying the lit light takes only it out of g_LightList, leaves idle there and disables its
  // index 0 on the device.
  lit.reset();
  EXPECT_EQ(g_LightList.size(), before + 1);
  EXPECT_NE(std::find(g_LightList.begin(), g_LightList.end(), kept), g_LightList.end());
  EXPECT_FALSE(device_.lightEnabled[0]);
}

TEST_F(Lights, RestoreAllSendsTheLightsThatHoldAnIndex) {
  CD3DLight a, b, c;
  a.Create(White());
  b.Create(White());
  c.Create(White());
  b.Off();
  // Counts are reset after the three Creates, so only RestoreAll's own calls are counted below.
  device_.ResetCounts();
  CD3DLight::RestoreAll();
  // b was turned off and holds no index, so only a and c are sent: two SetLight and two
  // LightEnable.
  EXPECT_EQ(device_.Count("SetLight"), 2);
  EXPECT_EQ(device_.Count("LightEnable"), 2);
  // With SetLight failing, RestoreAll throws a message naming that call.
  device_.failing.insert("SetLight");
  try {
    CD3DLight::RestoreAll();
    ADD_FAILURE();
  } catch (const char* message) {
    EXPECT_STREQ(message, "Failed CD3DLight::RestoreAll SetLight");
  }
  device_.failing.clear();
  a.Off();
  c.Off();
}

}  // namespace
