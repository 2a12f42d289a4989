// The textures of the map parts, by the path their meshes write (the game opens it as written).
#pragma once

namespace datagen::stage {

inline constexpr char kBrickTexture[] = "data/xfile/texture/brick.bmp";
inline constexpr char kCrackedBrickTexture[] = "data/xfile/texture/brick_cracked.bmp";
inline constexpr char kStoneTexture[] = "data/xfile/texture/stone.bmp";
inline constexpr char kWoodTexture[] = "data/xfile/texture/wood.bmp";
inline constexpr char kSteelTexture[] = "data/xfile/texture/steel.bmp";
inline constexpr char kSnowBrickTexture[] = "data/xfile/texture/snowbrick.bmp";

}  // namespace datagen::stage
