// The soak: plays the game for a given time, the pilot and random keys taking turns, from the
// title through the stages, the continue screen, the ending and round again, and samples the
// resident memory and the live counts of characters, textures and meshes. It reports the samples
// and their growth. It fails when a stage title starts with other characters than at its first
// start (something of the stage before was left behind) or when anything outlives the shutdown.
// Textures and meshes are reported, not compared: the meshes of map parts stay loaded until a
// later stage that uses the same part replaces them, so their count follows the stages played.
//
//   pilot_soak [--seconds N] [--sample S] [--seed N]    (defaults: 3600 s, a sample every 60 s)
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <typeinfo>
#include <vector>

#include "common/game_state.h"
#include "compat/win32/keyboard.h"
#include "framework/character/character.h"
#include "framework/graphics/mesh/d3dx_object.h"
#include "framework/graphics/safe_texture.h"
#include "game/globals.h"
#include "pilot/game_modes.h"
#include "pilot/game_session.h"
#include "pilot/pilot.h"
#include "pilot/tactics.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr long kPilotFrames = 3600;  // a minute of game time for the pilot
constexpr long kRandomFrames = 900;  // then fifteen seconds of random keys
constexpr int kTitleSampleFrame = 10;

struct Counts {
  long residentKb = 0;
  long heapKb = 0;  // in use in malloc's main arena, where the game thread allocates (not the driver's mappings)
  int characters = 0;
  int textures = 0;
  int meshes = 0;
  std::vector<std::string> names;  // each character's class and each texture's file
};

long ResidentKb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

Counts Sample() {
  Counts c;
  c.residentKb = ResidentKb();
  const struct mallinfo2 heap = mallinfo2();
  c.heapKb = static_cast<long>((heap.uordblks + heap.hblkhd) / 1024);
  c.characters = static_cast<int>(g_CharacterList.size());
  for (const CCharacter* character : g_CharacterList) c.names.push_back(typeid(*character).name());
  {
    std::lock_guard<std::mutex> lock(g_TextureListLock);
    c.textures = static_cast<int>(g_TextureList.size());
    for (const TextureEntry* entry : g_TextureList) c.names.push_back(entry->name);
  }
  c.meshes = g_D3DXObjectCount;
  return c;
}

// Random keys, held for a random while: a direction or none, now and then Z, X (view), V
// (stereo), C (pause) or F1 (frame skip). Never Esc or F8.
class RandomKeys {
 public:
  explicit RandomKeys(unsigned seed) : random_(seed) {}
  pilot::Keys Next() {
    if (--hold_ <= 0) {
      hold_ = 5 + static_cast<int>(random_() % 40);
      keys_ = pilot::DirectionKeys(static_cast<int>(random_() % 9) - 1);
      static constexpr int kOthers[] = {'Z', 'Z', 'Z', 'Z', 'X', 'V', 'C', VK_F1};
      if (random_() % 3 == 0) keys_.push_back(kOthers[random_() % 8]);
    }
    return keys_;
  }

 private:
  std::minstd_rand random_;
  int hold_ = 0;
  pilot::Keys keys_;
};

struct Options {
  long seconds = 3600;
  long sampleSeconds = 60;
  unsigned seed = 1;
};

Options ReadOptions(int argc, char** argv) {
  Options o;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--seconds")) o.seconds = std::atol(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--sample")) o.sampleSeconds = std::atol(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--seed")) o.seed = static_cast<unsigned>(std::atol(argv[i + 1]));
  }
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = ReadOptions(argc, argv);
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("brisvane_soak_" + std::to_string(getpid()));
  std::filesystem::remove_all(folder);

  int status = 0;
  {
    pilot::GameSession session(folder, pilot::SessionOptions{.seed = options.seed});
    if (!session.Started()) {
      std::fprintf(stderr, "the game did not start\n");
      return 2;
    }
    pilot::Pilot pilot;
    RandomKeys random(options.seed);
    std::mt19937 choices(options.seed);

    std::map<int, Counts> firstTitle;  // by stage, at the first frame of its stage title
    int lastMode = -1, framesInMode = 0;
    Counts first, last;
    bool warm = false;
    int titlesStarted = 0, differing = 0, mostTextures = 0, mostMeshes = 0;

    const Clock::time_point start = Clock::now();
    Clock::time_point nextSample = start;
    std::printf("%8s %9s %5s %9s %9s %10s %8s %6s\n", "seconds", "frames", "mode", "rss(kB)", "heap(kB)", "characters",
                "textures", "meshes");
    for (long frame = 0;; ++frame) {
      const bool byPilot = frame % (kPilotFrames + kRandomFrames) < kPilotFrames;
      if (byPilot && frame % (kPilotFrames + kRandomFrames) == 0) {
        // The pilot takes over: out of a pause the random keys left, and its own choice this time
        // round on the continue screen.
        if (g_Paused) {
          session.Frame({});
          session.Frame({'C'});
        }
        pilot.SetOptions({pilot::Aim::kWin, choices() % 4 != 0});
      }
      if (!session.Frame(byPilot ? pilot.Decide() : random.Next())) {
        std::fprintf(stderr, "the window closed after %ld frames\n", frame);
        status = 2;
        break;
      }

      // Ten frames into a stage title: the scene before it is gone, nothing of the stage has been
      // built yet.
      framesInMode = g_GameMode == lastMode ? framesInMode + 1 : 1;
      const int stageNumber = g_GameMode - pilot::LoadingMode(0);
      if (framesInMode == kTitleSampleFrame && stageNumber >= 1 && stageNumber <= 13) {
        ++titlesStarted;
        const Counts now = Sample();
        mostTextures = std::max(mostTextures, now.textures);
        mostMeshes = std::max(mostMeshes, now.meshes);
        auto [at, fresh] = firstTitle.emplace(stageNumber, now);
        if (!fresh && now.characters != at->second.characters) {
          std::printf("stage %d's title started with %d characters, the first time with %d:\n", stageNumber,
                      now.characters, at->second.characters);
          for (const std::string& name : now.names) std::printf("  now: %s\n", name.c_str());
          for (const std::string& name : at->second.names) std::printf("  first: %s\n", name.c_str());
          ++differing;
        }
        if (!warm) first = now, warm = true;
      }
      lastMode = g_GameMode;

      const Clock::time_point now = Clock::now();
      const bool done = now - start >= std::chrono::seconds(options.seconds);
      if (now >= nextSample || done) {
        last = Sample();
        std::printf("%8.0f %9ld %5d %9ld %9ld %10d %8d %6d\n", std::chrono::duration<double>(now - start).count(),
                    session.Frames(), g_GameMode, last.residentKb, last.heapKb, last.characters, last.textures,
                    last.meshes);
        std::fflush(stdout);
        nextSample += std::chrono::seconds(options.sampleSeconds);
      }
      if (done) break;
    }

    if (warm) {
      const double hours = static_cast<double>(options.seconds) / 3600.0;
      std::printf("stage titles started: %d; resident memory at the first %.1f MB, at the end %.1f MB, growth %.1f MB"
                  " (%.1f MB an hour); malloc's main arena in use %.1f MB, then %.1f MB\n",
                  titlesStarted, first.residentKb / 1024.0, last.residentKb / 1024.0,
                  (last.residentKb - first.residentKb) / 1024.0, (last.residentKb - first.residentKb) / 1024.0 / hours,
                  first.heapKb / 1024.0, last.heapKb / 1024.0);
      std::printf("at the first stage title %d characters, %d textures, %d meshes; at the end %d, %d, %d;"
                  " at stage titles at most %d textures and %d meshes\n",
                  first.characters, first.textures, first.meshes, last.characters, last.textures, last.meshes,
                  mostTextures, mostMeshes);
    }
    std::printf("stage titles started with other characters than their first: %d\n", differing);
    if (differing > 0) status = 1;
    session.Close();
    const Counts after = Sample();
    std::printf("after shutdown: %d characters, %d textures, %d meshes\n", after.characters, after.textures,
                after.meshes);
    if (after.characters || after.textures || after.meshes) status = 1;
  }
  std::filesystem::remove_all(folder);
  return status;
}
