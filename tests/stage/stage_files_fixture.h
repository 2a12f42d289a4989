// The stage files in a scratch tree: a working directory of the test's own holding
// data/stage/, where the test writes the part table, maps and enemy lists that the readers then
// read by the names the game gives them. A stand-in device, on which the small enemy meshes that
// WriteEnemyMeshes puts in data/xfile/ load; maps that use no part load no mesh.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "compat/d3dx9_mesh/fake_device.h"
#include "framework/graphics/directx9.h"
#include "stage/stage_base.h"
#include "stage/stage_files.h"
#include "support/temp_path.h"

class StageFilesInScratch : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    dir_ = TestTempPath("stage_files");
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ / "data" / "stage");
    std::filesystem::current_path(dir_);
    g_Device = &device_;
  }

  void TearDown() override {
    ReleaseStageMeshes();
    std::memset(g_PartStatus, 0, sizeof g_PartStatus);
    std::memset(g_MapGrid, 0, sizeof g_MapGrid);
    g_Device = nullptr;
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(dir_);
  }

  // A one-triangle mesh under each of the four enemy kinds' mesh names, plain and "SS".
  static void WriteEnemyMeshes() {
    std::filesystem::create_directories(std::filesystem::path("data") / "xfile");
    for (const char* name : {"gamesher", "game3gou", "gamepanz", "game6gou"}) {
      for (const char* variant : {"", "SS"}) {
        std::ofstream(std::filesystem::path("data") / "xfile" / (std::string(name) + variant + ".x"))
            << "xof 0303txt 0032\nFrame Body{Mesh{3;0;0;0;,1;0;0;,0;1;0;;1;3;0,1,2;;}}\n";
      }
    }
  }

  // Writes data/stage/NAME.
  static void Write(const std::string& name, const std::string& text) {
    std::ofstream(std::filesystem::path("data") / "stage" / name, std::ios::binary) << text;
  }

  // `count` record lines of open ground.
  static std::string OpenRecords(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += "0,0,0,0,0,0,0,0,0,0,0\n";
    return text;
  }
  // A whole part table of open ground but for its last part, a wall.
  static std::string PartTable() { return OpenRecords(511) + "1,0,0,0,0,0,0,0,0,0,0\n"; }

  // A map line of 19 cells of part 0, but for `part` turned `rot` times in column `col`.
  static std::string MapLine(int col = -1, int part = 0, int rot = 0) {
    std::string line;
    for (int c = 0; c < kMapSize; ++c) {
      if (c) line += ",";
      line += c == col ? std::to_string(part) + "," + std::to_string(rot) : "0,0";
    }
    return line + "\n";
  }
  static std::string EmptyMap(int lines = kMapSize) {
    std::string text;
    for (int i = 0; i < lines; ++i) text += MapLine();
    return text;
  }

  // The message that a call throws, or "" when it returns.
  template <typename Call>
  static std::string Thrown(Call call) {
    try {
      call();
    } catch (const char* message) {
      return message;
    }
    return "";
  }

  FakeDevice device_;
  std::filesystem::path previous_;
  std::filesystem::path dir_;
};
