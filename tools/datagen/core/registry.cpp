/*
 * Keeps one process-wide asset list behind a mutex. Registration appends under the lock, and
 * AllAssets sorts a copy taken under it.
 */
#include "core/registry.h"

#include <algorithm>
#include <mutex>

namespace datagen {
namespace {

// Function-local statics are built on first use, so AssetTable constructors at namespace scope in
// any file find the table ready, whatever order they run in.
std::vector<Asset>& Table() {
  static std::vector<Asset> table;
  return table;
}

std::mutex& TableMutex() {
  static std::mutex m;
  return m;
}

}  // namespace

AssetTable::AssetTable(AssetKind kind, std::initializer_list<AssetEntry> entries) {
  for (const AssetEntry& e : entries) RegisterAsset(kind, e.path, e.build);
}

void RegisterAsset(AssetKind kind, std::string path, std::function<Bytes()> build) {
  std::lock_guard<std::mutex> lock(TableMutex());
  Table().push_back(Asset{kind, std::move(path), std::move(build)});
}

std::vector<Asset> AllAssets() {
  std::vector<Asset> copy;
  {
    std::lock_guard<std::mutex> lock(TableMutex());
    copy = Table();
  }
  // Stable, so entries sharing a path keep their registration order.
  std::stable_sort(copy.begin(), copy.end(),
                   [](const Asset& a, const Asset& b) { return a.path < b.path; });
  return copy;
}

Bytes ToBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

}  // namespace datagen
