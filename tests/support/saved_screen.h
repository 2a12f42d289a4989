// The back buffer as the game's screenshot saves it, read back for a test's checks; the file is
// the process's own scratch file and is gone again afterwards.
#pragma once

#include <cstdio>
#include <string>

#include "e2e/bmp_image.h"
#include "framework/graphics/directx9.h"
#include "support/temp_path.h"

inline bmp::Image SavedScreen() {
  const std::string path = TestTempPath("screen.bmp");
  CDirectX9::SaveScreen(path.c_str());
  bmp::Image image;
  EXPECT_TRUE(bmp::Load(path, image));
  std::remove(path.c_str());
  return image;
}
