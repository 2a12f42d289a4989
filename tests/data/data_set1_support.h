// Helpers of the screen-data validators: where the generated tree is, reading whole files,
// decoding the uncompressed TGA and BMP pictures the generator writes, and walking X files
// read by the project's own X-file reader.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "compat/d3dx9/mesh/x_file.h"

namespace set1 {

namespace fs = std::filesystem;

inline fs::path GameDir() { return fs::path(BRISVANE_GAME_DIR); }
inline fs::path DataPath(const std::string& rel) { return GameDir() / "data" / rel; }

inline std::vector<std::uint8_t> ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline std::uint32_t Le(const std::vector<std::uint8_t>& b, size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= static_cast<std::uint32_t>(b.at(at + static_cast<size_t>(i))) << (8 * i);
  return v;
}

// A decoded picture: RGBA, top row first. bits is the file's bits per pixel (24 or 32).
struct Picture {
  int width = 0, height = 0, bits = 0;
  std::vector<std::uint8_t> rgba;
  std::string error;
  const std::uint8_t* At(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
  int Alpha(int x, int y) const { return At(x, y)[3]; }
  int Brightest(int x, int y) const { return std::max({At(x, y)[0], At(x, y)[1], At(x, y)[2]}); }
};

// Reads an uncompressed true-colour TGA (24/32 bits) or an uncompressed 24-bit BMP.
inline Picture DecodePicture(const fs::path& path) {
  Picture p;
  const auto b = ReadBytes(path);
  if (b.size() < 54) {
    p.error = "missing or too short";
    return p;
  }
  const std::string ext = path.extension().string();
  size_t data = 0;
  bool bottomUp = true;
  if (ext == ".tga") {
    if (b[1] != 0 || b[2] != 2) {
      p.error = "not an uncompressed true-colour TGA";
      return p;
    }
    p.width = static_cast<int>(Le(b, 12, 2));
    p.height = static_cast<int>(Le(b, 14, 2));
    p.bits = b[16];
    bottomUp = (b[17] & 0x20) == 0;
    data = 18 + b[0];
  } else {
    if (b[0] != 'B' || b[1] != 'M' || Le(b, 30, 4) != 0) {
      p.error = "not an uncompressed BMP";
      return p;
    }
    p.width = static_cast<int>(Le(b, 18, 4));
    const auto h = static_cast<std::int32_t>(Le(b, 22, 4));
    p.height = std::abs(h);
    bottomUp = h > 0;
    p.bits = static_cast<int>(Le(b, 28, 2));
    data = Le(b, 10, 4);
  }
  if (p.bits != 24 && p.bits != 32) {
    p.error = "unexpected bits per pixel " + std::to_string(p.bits);
    return p;
  }
  const size_t bpp = static_cast<size_t>(p.bits / 8);
  size_t stride = static_cast<size_t>(p.width) * bpp;
  if (ext == ".bmp") stride = (stride + 3) & ~size_t{3};
  if (b.size() < data + stride * static_cast<size_t>(p.height)) {
    p.error = "pixel data cut short";
    return p;
  }
  p.rgba.resize(static_cast<size_t>(p.width) * p.height * 4);
  for (int y = 0; y < p.height; ++y) {
    const size_t row = data + stride * static_cast<size_t>(bottomUp ? p.height - 1 - y : y);
    for (int x = 0; x < p.width; ++x) {
      const std::uint8_t* s = &b[row + static_cast<size_t>(x) * bpp];
      std::uint8_t* d = &p.rgba[(static_cast<size_t>(y) * p.width + x) * 4];
      d[0] = s[2];
      d[1] = s[1];
      d[2] = s[0];
      d[3] = bpp == 4 ? s[3] : 255;
    }
  }
  return p;
}

// Decoded once per run: several checks look at the same picture.
inline const Picture& ReadPicture(const fs::path& path) {
  static std::map<std::string, Picture> cache;
  auto it = cache.find(path.string());
  if (it == cache.end()) it = cache.emplace(path.string(), DecodePicture(path)).first;
  return it->second;
}

// Pixel rectangle [x0, x1) × [y0, y1).
struct Rect {
  int x0, y0, x1, y1;
};

inline int CountIf(Rect r, const std::function<bool(int, int)>& f) {
  int n = 0;
  for (int y = r.y0; y < r.y1; ++y)
    for (int x = r.x0; x < r.x1; ++x) n += f(x, y) ? 1 : 0;
  return n;
}

inline compat::xfile::File ReadX(const std::string& rel) {
  const auto bytes = ReadBytes(DataPath(rel));
  return compat::xfile::Parse(std::string(bytes.begin(), bytes.end()));
}

using XVec = compat::xfile::Vec3;
using XMat = compat::xfile::Mat4;

inline XMat Mul(const XMat& a, const XMat& b) {
  XMat r{};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += a[static_cast<size_t>(i * 4 + k)] * b[static_cast<size_t>(k * 4 + j)];
      r[static_cast<size_t>(i * 4 + j)] = s;
    }
  return r;
}

inline XVec Apply(const XMat& m, const XVec& v) {
  return {v[0] * m[0] + v[1] * m[4] + v[2] * m[8] + m[12], v[0] * m[1] + v[1] * m[5] + v[2] * m[9] + m[13],
          v[0] * m[2] + v[1] * m[6] + v[2] * m[10] + m[14]};
}

// Calls f(mesh, world matrix of its frame at rest) for every mesh of the file.
inline void ForEachMesh(const compat::xfile::File& f,
                        const std::function<void(const compat::xfile::Mesh&, const XMat&)>& fn) {
  std::function<void(const compat::xfile::Frame&, const XMat&)> walk = [&](const compat::xfile::Frame& fr,
                                                                           const XMat& parent) {
    const XMat world = Mul(fr.transform, parent);
    for (const auto& m : fr.meshes) fn(m, world);
    for (const auto& c : fr.children) walk(c, world);
  };
  for (const auto& fr : f.frames) walk(fr, compat::xfile::IdentityMat4());
}

}  // namespace set1
