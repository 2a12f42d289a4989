// The table of every generated file.
//
// Each asset is a small function returning the bytes of one file, registered under its path
// relative to the data folder ("graphics/font.tga", "xfile/mapparts/sky.x", "sound/quenz.ogg").
// A source file adds its own table at namespace scope; no edit of main.cpp is needed:
//
//   static const datagen::AssetTable kMyMeshes(datagen::AssetKind::Mesh, {
//       {"xfile/shadow.x", [] { return datagen::ToBytes(datagen::WriteXFile(ShadowModel())); }},
//   });
//
// The generator runs the assets in parallel, so an asset function must not touch shared mutable
// state. Every function must give the same bytes on every run (seed noise explicitly).
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace datagen {

using Bytes = std::vector<std::uint8_t>;

enum class AssetKind { Mesh, Picture, Sound, Music, Text };

struct Asset {
  AssetKind kind;
  std::string path;  // relative to the data folder, forward slashes, exact case
  std::function<Bytes()> build;
};

struct AssetEntry {
  std::string path;
  std::function<Bytes()> build;
};

// Registers its entries in the generator's table when constructed (use at namespace scope).
class AssetTable {
 public:
  AssetTable(AssetKind kind, std::initializer_list<AssetEntry> entries);
};

// Adds one asset; for assets made in a loop (AssetTable covers the common case).
void RegisterAsset(AssetKind kind, std::string path, std::function<Bytes()> build);

// Every registered asset, sorted by path.
std::vector<Asset> AllAssets();

Bytes ToBytes(const std::string& text);

}  // namespace datagen
