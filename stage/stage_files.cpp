// The stage files' readers, tables and map queries.
//
// All three files are read line by line into a buffer of 1023 bytes, so a longer line comes in
// pieces and each piece counts as a line. Fields are split at commas as a strtok scan splits
// them (a run of commas is one separator) and converted as atoi and atof convert them: leading
// blanks skipped, trailing text ignored, a non-number gives 0. A part record short of fields
// takes the missing ones from the record before it. The line end belongs to a part record's last
// field, so a blank line is one field that reads 0 (kind 0, the rest carried) and a record that
// ends in a comma has one field more, which reads 0. What
// would index outside the tables or leave a stage that can be neither won nor lost (a part number
// off the table, a map line short of fields, an enemy without its place on the map, an enemy file
// without an enemy of a known kind) is refused with a thrown message, and whatever was read before
// stays in the tables. An enemy of no known kind is left out of the list, and the first one of a
// file is named in a message that the reader returns: the stage is played with the others.
#include "stage/stage_files.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <windows.h>

#include "framework/graphics/mesh/d3dx_object.h"
#include "stage/actors/enemy_kinds.h"
#include "stage/stage_base.h"

PartStatus g_PartStatus[kPartCount];
MapCell g_MapGrid[kMapSize][kMapSize];
std::shared_ptr<CD3DXObject> g_PartMeshes[kPartCount];
std::vector<EnemyEntry> g_EnemySpawnList;
std::int32_t g_EnemiesToSpawn = 0;
std::uint8_t g_UseSSMeshes = 0;

namespace {

constexpr int kLineBuffer = 1023;
constexpr int kRecordFields = 11;
constexpr int kMapFields = 2 * kMapSize;

constexpr const char* kPartFile = ".\\data\\stage\\partsstatus.dat";
constexpr const char* kPartTableError = "FAILED CStageBase::LoadMap PartsStatusFile Error";
constexpr const char* kMapDataError = "FAILED CStageBase::LoadMap MapDataFile Error";
constexpr const char* kEnemyDataError = "FAILED CStageBase::LoadEnemy EnemyDataFile Error";

// A file that is closed however the reading ends, thrown messages included.
using TextFile = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

TextFile OpenText(const char* path) { return TextFile(fopen(path, "r"), std::fclose); }

// Splits `line` in place at commas, runs of commas counting as one separator; at most `most`
// fields. Returns how many it found.
int SplitFields(char* line, char* fields[], int most) {
  int count = 0;
  char* p = line;
  while (count < most) {
    while (*p == ',') ++p;
    if (*p == '\0') break;
    fields[count++] = p;
    while (*p != ',' && *p != '\0') ++p;
    if (*p == '\0') break;
    *p++ = '\0';
  }
  return count;
}

// atoi without its undefined overflow: values beyond the int range stop at its ends.
int ToInt(const char* text) {
  const long value = std::strtol(text, nullptr, 10);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

bool IsPartNumber(int part) { return part >= 0 && part < kPartCount; }

// Cuts the line end off the line: it is no part of any field.
void CutLineEnd(char* line) {
  std::size_t length = std::strlen(line);
  while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r')) line[--length] = '\0';
}

// Part n's record from its line. Fields the line lacks keep their values from the line before
// (`carried`, all 0 before the first record). The line end is left in place: it ends the last
// field, or is a field of its own after a final comma or on a blank line, and reads 0.
PartStatus ReadPartRecord(char* line, int carried[kRecordFields]) {
  char* fields[kRecordFields];
  const int count = SplitFields(line, fields, kRecordFields);
  for (int i = 0; i < count; ++i) carried[i] = ToInt(fields[i]);
  auto flag = [](int value) { return static_cast<std::uint8_t>(value == 1 ? 1 : 0); };
  PartStatus s;
  s.kind = carried[0];
  s.colour = 0xFF000000u | (static_cast<std::uint32_t>(carried[1]) & 0xFF) << 16 |
             (static_cast<std::uint32_t>(carried[2]) & 0xFF) << 8 | (static_cast<std::uint32_t>(carried[3]) & 0xFF);
  s.fade = flag(carried[4]);
  s.cull = flag(carried[5]);
  s.noCullWhenTranslucent = flag(carried[6]);
  s.translucent = flag(carried[7]);
  s.next = carried[8];
  s.points = carried[9];
  s.height = carried[10];
  return s;
}

void ReadPartTable() {
  TextFile file = OpenText(kPartFile);
  if (!file) throw "FAILED CEnding::CStage00 fopen[partsstatus.dat]";
  char line[kLineBuffer];
  int carried[kRecordFields] = {};
  for (int part = 0; part < kPartCount; ++part) {
    do {
      if (!fgets(line, sizeof line, file.get())) throw "FAILED CStageBase::LoadMap fgets[partsstatus.dat]";
    } while (line[0] == '#');
    const PartStatus record = ReadPartRecord(line, carried);
    // A next part off the table would make a broken wall index outside every table.
    if (!IsPartNumber(record.next)) throw kPartTableError;
    g_PartStatus[part] = record;
  }
}

void ReadMapFile(const char* path, bool used[kPartCount]) {
  TextFile file = OpenText(path);
  if (!file) throw "FAILED CStageBase::LoadMap fopen";
  char line[kLineBuffer];
  for (int row = 0; row < kMapSize; ++row) {
    if (!fgets(line, sizeof line, file.get())) throw "FAILED CStageBase::LoadMap fgets";
    char* fields[kMapFields];
    if (SplitFields(line, fields, kMapFields) < kMapFields) throw kMapDataError;
    MapCell cells[kMapSize];
    for (int col = 0; col < kMapSize; ++col) {
      cells[col] = MapCell{ToInt(fields[2 * col]), ToInt(fields[2 * col + 1])};
      if (!IsPartNumber(cells[col].part)) throw kMapDataError;
    }
    for (int col = 0; col < kMapSize; ++col) {
      g_MapGrid[row][col] = cells[col];
      if (cells[col].part != kPartNone) used[cells[col].part] = true;
    }
  }
}

void LoadPartMeshes(const bool used[kPartCount]) {
  for (int part = 1; part < kPartCount; ++part) {
    if (!used[part]) continue;
    char path[64];
    std::snprintf(path, sizeof path, ".\\data\\xfile\\mapparts\\parts%03d.x", part);
    auto mesh = std::make_shared<CD3DXObject>();
    g_PartMeshes[part] = mesh;
    mesh->Load(path);
    // The snow effect's translucent parts take their colour from the effect, not a texture.
    if (part == 24 || part == 25 || part == 28) mesh->m_NoTexture = true;
  }
}

// Reads "name,x,z": the name is the text before the first comma; x and z must follow it, as
// numbers of a point on the map.
bool ReadEnemyLine(char* line, EnemyEntry* entry) {
  CutLineEnd(line);
  char* comma = std::strchr(line, ',');
  if (!comma) return false;
  *comma = '\0';
  char* fields[2];
  if (SplitFields(comma + 1, fields, 2) < 2) return false;
  const double x = std::strtod(fields[0], nullptr);
  const double z = std::strtod(fields[1], nullptr);
  const double edge = kMapSize;  // the map spans -19..+19
  if (!(std::fabs(x) <= edge && std::fabs(z) <= edge)) return false;
  entry->name = line;
  entry->x = static_cast<float>(x);
  entry->z = static_cast<float>(z);
  entry->mesh = nullptr;
  return true;
}

// Stages 7 to 9, told by the enemy file's path as the loader writes it.
bool IsSSEnemyFile(const char* path) {
  for (const char* ss : {".\\data\\stage\\stage07Enemy.dat", ".\\data\\stage\\stage08Enemy.dat",
                         ".\\data\\stage\\stage09Enemy.dat"}) {
    if (std::strcmp(path, ss) == 0) return true;
  }
  return false;
}

}  // namespace

int CellColumnOf(float x) { return static_cast<int>(std::floor((x + 19.0f) * 0.5f)); }
int CellRowOf(float z) { return static_cast<int>(std::floor((19.0f - z) * 0.5f)); }

// Whether a cell's row holds z does not depend on the column and the other way round, so the
// first cell in row order is the first row that holds z with the first column that holds x.
bool FindCellOf(float x, float z, int* col, int* row) {
  for (int r = 0; r < kMapSize; ++r) {
    const float cz = CellCentreZ(r);
    if (!(cz - 1.0f <= z && z <= cz + 1.0f)) continue;
    for (int c = 0; c < kMapSize; ++c) {
      const float cx = CellCentreX(c);
      if (cx - 1.0f <= x && x <= cx + 1.0f) {
        *col = c;
        *row = r;
        return true;
      }
    }
    return false;
  }
  return false;
}

float StandingHeightAt(int col, int row) {
  return IsOnMap(col, row) ? static_cast<float>(g_PartStatus[g_MapGrid[row][col].part].height) * 0.001f : 0.0f;
}

PartKind PartKindAt(int col, int row) {
  return IsOnMap(col, row) ? g_PartStatus[g_MapGrid[row][col].part].kind : kPartSolid;
}

void CloseOverNextParts(bool used[kPartCount]) {
  for (bool added = true; added;) {
    added = false;
    for (int part = 0; part < kPartCount; ++part) {
      const int next = g_PartStatus[part].next;
      if (used[part] && next != kPartNone && IsPartNumber(next) && !used[next]) {
        used[next] = true;
        added = true;
      }
    }
  }
}

void ReleaseStageMeshes() {
  for (auto& mesh : g_PartMeshes) mesh.reset();
  CStageBase::ReleaseEnemyMeshes();
  std::vector<EnemyEntry>().swap(g_EnemySpawnList);
  g_EnemiesToSpawn = 0;
}

void CStageBase::LoadMap(const char* path) {
  std::memset(g_PartStatus, 0, sizeof g_PartStatus);
  std::memset(g_MapGrid, 0, sizeof g_MapGrid);
  bool used[kPartCount] = {};
  ReadPartTable();
  ReadMapFile(path, used);
  CloseOverNextParts(used);
  LoadPartMeshes(used);
}

std::string CStageBase::LoadEnemy(const char* path) {
  // Entries that no stage took (a load that never led to play) would enter the next stage.
  ReleaseEnemyMeshes();
  g_EnemySpawnList.clear();
  g_EnemiesToSpawn = 0;
  TextFile file = OpenText(path);
  if (!file) throw "FAILED CStageBase::LoadEnemy fopen";
  char line[kLineBuffer];
  int lines = 0;
  std::string unknownKind;
  bool anyUnknown = false;
  while (fgets(line, sizeof line, file.get())) {
    EnemyEntry entry;
    if (lines++ >= kMaxEnemyEntries || !ReadEnemyLine(line, &entry)) throw kEnemyDataError;
    g_UseSSMeshes = IsSSEnemyFile(path) ? 1 : 0;
    // An enemy of no known kind could only take a turn without a fight: its stage would be won
    // without one once the others were gone, or at once when it has no others.
    const EnemyKind* kind = FindEnemyKind(entry.name);
    if (!kind) {
      if (!anyUnknown) unknownKind = entry.name;
      anyUnknown = true;
      continue;
    }
    auto mesh = std::make_unique<CD3DXObject>();
    mesh->Load(g_UseSSMeshes ? kind->ssMesh : kind->mesh);
    entry.mesh = mesh.release();
    g_EnemySpawnList.push_back(entry);
    ++g_EnemiesToSpawn;
  }
  // Without a single enemy the stage could be neither cleared nor lost.
  if (g_EnemySpawnList.empty()) throw kEnemyDataError;
  if (!anyUnknown) return "";
  const char* slash = std::strrchr(path, '\\');
  return std::string("FAILED CStageBase::LoadEnemy EnemyName[") + (slash ? slash + 1 : path) + "][" + unknownKind +
         "]";
}

void CStageBase::ReleaseEnemyMeshes() {
  for (EnemyEntry& entry : g_EnemySpawnList) {
    if (!entry.mesh) continue;
    entry.mesh->Release();
    delete entry.mesh;
    entry.mesh = nullptr;
  }
}

PartStatus CStageBase::GetPartStatusAt(int column, int row) {
  if (!IsOnMap(column, row)) {
    PartStatus wall = {};  // off the map: a wall, as the walkers need it
    wall.kind = kPartSolid;
    return wall;
  }
  return g_PartStatus[g_MapGrid[row][column].part];
}

int CStageBase::GetMapPart(int column, int row) { return IsOnMap(column, row) ? g_MapGrid[row][column].part : kPartNone; }
