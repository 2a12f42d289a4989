// The stage data files and the tables they fill: the 512 map-part kinds ("partsstatus.dat"), the
// 19×19 map of one stage ("stage%02d.dat"), the part meshes, and the enemies still to enter
// ("stage%02dEnemy.dat"). The readers (CStageBase::LoadMap and CStageBase::LoadEnemy) run on the
// stage loader thread; the main thread touches these tables only after the loader has finished.
//
// World conventions: y is up; cells are 2.0 units square and the map is centred on the origin,
// spanning -19..+19 in x and z. Row 0 is the far side (+z), column 0 the left side (-x); the
// centre of cell (col, row) is (2 × (col - 9), 2 × (9 - row)).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CD3DXObject;

constexpr int kMapSize = 19;
constexpr int kPartCount = 512;

// The kinds of map part. Every kind but open ground is a wall to the walkers; shots pass any kind
// other than 1, 3 and 4.
using PartKind = std::int32_t;
constexpr PartKind kPartOpen = 0;       // walkable; items may be dropped on it
constexpr PartKind kPartSolid = 1;      // stops every shot
constexpr PartKind kPartBreakable = 3;  // a player or enemy shot turns it into its next part
constexpr PartKind kPartGuard = 4;      // stops player shots unharmed; an enemy shot breaks it

// Part numbers with a role of their own.
constexpr int kPartNone = 0;          // no part: never drawn, no mesh
constexpr int kPartBaseWall = 1;      // what the base-wall item puts round the base
constexpr int kPartBaseWallEnd = 6;   // what the base walls become when their time runs out
constexpr int kPartBase = 8;          // an enemy shot here loses the stage
constexpr int kPartHidden = 23;       // never drawn
constexpr int kPartSnowCap = 27;      // the snow stages cap the snow over these cells

// One map-part kind, one record line of "partsstatus.dat".
struct PartStatus {
  PartKind kind;
  std::uint32_t colour;  // 0xFFRRGGBB, the cell's colour on the radar
  std::uint8_t fade;             // fades out between the camera and the player in view mode 0
  std::uint8_t cull;             // drawn opaque with back faces culled
  std::uint8_t noCullWhenTranslucent;
  std::uint8_t translucent;      // always drawn through the translucent path
  std::int32_t next;    // the part this one becomes when broken (0: none); 0..511
  std::int32_t points;  // added to the score when a player shot breaks it
  std::int32_t height;  // top of the part in thousandths of a unit: walkers stand at height × 0.001
};

// One map cell: the part and its turn about the vertical axis in quarter turns.
struct MapCell {
  std::int32_t part;
  std::int32_t rot;
};

// One enemy still to come, in file order. The entry owns its mesh until the enemy is built.
struct EnemyEntry {
  std::string name;  // "Sherman", "3goutyan", "Panzer" or "6gousan"
  float x;
  float z;
  CD3DXObject* mesh;
};

extern PartStatus g_PartStatus[kPartCount];
extern MapCell g_MapGrid[kMapSize][kMapSize];  // [row][column]
extern std::shared_ptr<CD3DXObject> g_PartMeshes[kPartCount];
extern std::vector<EnemyEntry> g_EnemySpawnList;
extern std::int32_t g_EnemiesToSpawn;  // entries not yet spawned: the enemy gauge, the clear test
extern std::uint8_t g_UseSSMeshes;     // 1 on the stages that use the "SS" meshes (7 to 9)

// The centre of a cell in world units.
inline float CellCentreX(int col) { return 2.0f * static_cast<float>(col - 9); }
inline float CellCentreZ(int row) { return 2.0f * static_cast<float>(9 - row); }

// The cell of a point by rounding down (the walkers and the base-wall timer): col =
// floor((x + 19) × 0.5), row = floor((19 - z) × 0.5). May lie outside 0..18.
int CellColumnOf(float x);
int CellRowOf(float z);

// The cell of a point by search (the shot tests and the enemies' thinking): the first cell,
// rows 0..18 and columns 0..18 in order, whose closed square holds the point, so a point on a
// border belongs to the lower row and then the lower column. False when no cell holds it.
bool FindCellOf(float x, float z, int* col, int* row);

// Whether (col, row) lies on the map.
inline bool IsOnMap(int col, int row) { return col >= 0 && col < kMapSize && row >= 0 && row < kMapSize; }

// The kind of the part in a cell; a cell off the map counts as a solid wall, which keeps the
// walkers on the map.
PartKind PartKindAt(int col, int row);

// The height that walkers and items stand at in a cell: the top of its part; 0 off the map.
float StandingHeightAt(int col, int row);

// Whether a part of this kind stops shots (solid, breakable and guard walls do).
inline bool StopsShots(PartKind kind) { return kind == kPartSolid || kind == kPartBreakable || kind == kPartGuard; }

// Adds to `used` every part that a used part can break into, over whole chains of next parts, so
// that every part a shot can come to create has its mesh loaded before play. Ends on chains
// that loop back.
void CloseOverNextParts(bool used[kPartCount]);

// Lets go of every part mesh and of the meshes of the enemies still to come, and empties the
// enemy list. Shutdown calls it while the device still exists, so that no mesh outlives the
// device it was made on (a load may have ended with no stage to take its meshes).
void ReleaseStageMeshes();

// The most lines (one enemy each) an enemy file may hold; a longer file is refused, and so is one
// without an enemy of a known kind.
constexpr int kMaxEnemyEntries = 256;
