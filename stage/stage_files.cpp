// The stage files' readers, tables and map queries.
#include "stage/stage_files.h"

#include <cmath>

#include "framework/graphics/mesh/d3dx_object.h"
#include "stage/stage_base.h"

PartStatus g_PartStatus[kPartCount];
MapCell g_MapGrid[kMapSize][kMapSize];
std::shared_ptr<CD3DXObject> g_PartMeshes[kPartCount];
std::vector<EnemyEntry> g_EnemySpawnList;
std::int32_t g_EnemiesToSpawn = 0;
std::uint8_t g_UseSSMeshes = 0;

int CellColumnOf(float x) { return static_cast<int>(std::floor((x + 19.0f) * 0.5f)); }
int CellRowOf(float z) { return static_cast<int>(std::floor((19.0f - z) * 0.5f)); }

bool FindCellOf(float, float, int*, int*) { return false; }

PartKind PartKindAt(int col, int row) {
  return IsOnMap(col, row) ? g_PartStatus[g_MapGrid[row][col].part].kind : kPartSolid;
}

void CStageBase::LoadMap(const char*) {}
void CStageBase::LoadEnemy(const char*) {}
void CStageBase::ReleaseEnemyMeshes() {}
PartStatus CStageBase::GetPartStatusAt(int column, int row) { return g_PartStatus[g_MapGrid[row][column].part]; }
int CStageBase::GetMapPart(int column, int row) { return g_MapGrid[row][column].part; }
