// The stage readers: the part table, a stage map and an enemy list, read by the game's own
// readers from a scratch folder laid out as the game's data tree. One input holds the three files
// one after the other, separated by lines "%%". The four enemy kinds' meshes are small meshes of
// the target's own; no part mesh is there, so a map that uses a part fails as a missing mesh
// does. The readers themselves, the used-part closure and what a failure leaves behind are what
// this exercises.
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/game_state.h"
#include "compat/d3dx9_mesh/fake_device.h"
#include "framework/graphics/directx9.h"
#include "fuzz/fuzz_support.h"
#include "stage/actors/enemy_kinds.h"
#include "stage/stage_base.h"
#include "stage/stage_files.h"

namespace {

std::string g_Folder;

void WriteFile(const std::string& name, const std::string& text) {
  const std::string path = g_Folder + "/data/stage/" + name;
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_Folder = fuzz::ScratchFolder() + "_stage";
  fuzz::RemoveAtExit(g_Folder);
  std::filesystem::create_directories(g_Folder + "/data/stage");
  std::filesystem::create_directories(g_Folder + "/data/xfile");
  const std::string mesh = "xof 0303txt 0032\nFrame Body{Mesh{3;0;0;0;,1;0;0;,0;1;0;;1;3;0,1,2;;}}\n";
  for (const char* name : {"gamesher", "game3gou", "gamepanz", "game6gou"}) {
    for (const char* variant : {"", "SS"}) {
      if (std::FILE* f = std::fopen((g_Folder + "/data/xfile/" + name + variant + ".x").c_str(), "wb")) {
        std::fwrite(mesh.data(), 1, mesh.size(), f);
        std::fclose(f);
      }
    }
  }
  return chdir(g_Folder.c_str());
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static FakeDevice device;
  g_Device = &device;
  std::string files[3];
  std::string input(reinterpret_cast<const char*>(data), size);
  for (int i = 0; i < 3; ++i) {
    const std::size_t end = i < 2 ? input.find("%%\n") : std::string::npos;
    files[i] = input.substr(0, end);
    input = end == std::string::npos ? std::string() : input.substr(end + 3);
  }
  WriteFile("partsstatus.dat", files[0]);
  WriteFile("stage01.dat", files[1]);
  WriteFile("stage01Enemy.dat", files[2]);
  try {
    CStageBase::LoadMap(".\\data\\stage\\stage01.dat");
  } catch (const char*) {
  }
  // Whatever the part table held, and however far it was read, no next part leads off the table,
  // and breaking each part from a score near either end of the int range moves the score the way
  // its points point without wrapping round.
  for (const PartStatus& part : g_PartStatus) {
    if (part.next < 0 || part.next >= kPartCount) std::abort();
    for (int start : {INT_MAX - 1000, INT_MIN + 1000}) {
      g_Score = start;
      AddScore(part.points);
      if (part.points >= 0 ? g_Score < start : g_Score > start) std::abort();
    }
  }
  g_Score = 0;
  try {
    CStageBase::LoadEnemy(".\\data\\stage\\stage01Enemy.dat");
    if (g_EnemySpawnList.empty()) std::abort();  // a file without an enemy is refused
    // Only enemies of the known kinds are listed, each with its mesh.
    for (const EnemyEntry& entry : g_EnemySpawnList) {
      if (!FindEnemyKind(entry.name) || !entry.mesh) std::abort();
    }
  } catch (const char*) {
  }
  // What the tables hold after a failure is read as the stage would read it.
  for (int row = 0; row < kMapSize; ++row) {
    for (int col = 0; col < kMapSize; ++col) (void)CStageBase::GetPartStatusAt(col, row);
  }
  ReleaseStageMeshes();
  device.draws.clear();
  return 0;
}
