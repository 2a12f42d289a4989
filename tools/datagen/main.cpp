// The data generator: writes every generated file of the game's data tree.
//
//   datagen OUTPUT_DIR [--only SUBSTRING] [--list]
//
// Files whose bytes are unchanged are not rewritten, so their times stay as they were.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/registry.h"

namespace fs = std::filesystem;

namespace {

// Sizes are compared first, so most changed files need no read. The error_code overloads make a
// missing file count as different instead of throwing.
bool SameContent(const fs::path& path, const datagen::Bytes& bytes) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec) || fs::file_size(path, ec) != bytes.size()) return false;
  std::ifstream in(path, std::ios::binary);
  datagen::Bytes old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return old == bytes;
}

void WriteFile(const fs::path& path, const datagen::Bytes& bytes) {
  fs::create_directories(path.parent_path());
  if (SameContent(path, bytes)) return;
  // Bytes go to a .tmp file beside the target, which is then renamed over it, so an interrupted
  // write leaves partial bytes only in the .tmp file.
  fs::path temp = path;
  temp += ".tmp";
  {
    // The enclosing scope closes the stream before the rename below.
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + temp.string());
  }
  fs::rename(temp, path);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: datagen OUTPUT_DIR [--only SUBSTRING] [--list]\n");
    return 2;
  }
  fs::path out = argv[1];
  std::string only;
  bool list = false;
  for (int i = 2; i < argc; ++i) {
    std::string arg = argv[i];
    // --only with no following value falls through to the unknown-argument error.
    if (arg == "--only" && i + 1 < argc) {
      only = argv[++i];
    } else if (arg == "--list") {
      list = true;
    } else {
      std::fprintf(stderr, "datagen: unknown argument %s\n", arg.c_str());
      return 2;
    }
  }

  std::vector<datagen::Asset> assets = datagen::AllAssets();
  std::set<std::string> seen;
  // Duplicates are checked over every registered asset before --only filters the list, so a narrow
  // run still catches them.
  for (const auto& a : assets) {
    if (!seen.insert(a.path).second) {
      std::fprintf(stderr, "datagen: %s is registered twice\n", a.path.c_str());
      return 1;
    }
  }
  if (!only.empty()) {
    std::erase_if(assets, [&](const datagen::Asset& a) { return a.path.find(only) == std::string::npos; });
  }
  if (list) {
    for (const auto& a : assets) std::printf("%s\n", a.path.c_str());
    return 0;
  }

  // Expensive assets (music) first, so that the parallel run ends sooner.
  std::stable_partition(assets.begin(), assets.end(),
                        [](const datagen::Asset& a) { return a.kind == datagen::AssetKind::Music; });

  std::atomic<size_t> next{0};
  std::atomic<int> failures{0};
  std::mutex log;
  auto worker = [&] {
    // Each thread takes the next unclaimed index from the shared atomic counter until the list
    // runs out, so each asset is built exactly once.
    for (size_t i = next++; i < assets.size(); i = next++) {
      const datagen::Asset& a = assets[i];
      try {
        WriteFile(out / a.path, a.build());
      } catch (const std::exception& e) {
        std::lock_guard<std::mutex> lock(log);
        std::fprintf(stderr, "datagen: %s: %s\n", a.path.c_str(), e.what());
        ++failures;
      }
    }
  };
  // hardware_concurrency() may return 0, so at least one thread runs, and never more than 16.
  unsigned count = std::max(1u, std::min(16u, std::thread::hardware_concurrency()));
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < count; ++t) threads.emplace_back(worker);
  for (auto& t : threads) t.join();
  // The exit code is 1 after all threads finish if any asset failed.
  if (failures > 0) return 1;
  std::printf("datagen: %zu files in %s\n", assets.size(), out.string().c_str());
  return 0;
}
