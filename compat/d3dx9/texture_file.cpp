// Textures from picture files (BMP and TGA, through stb_image) and surfaces to BMP files.
#include <stb_image.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "compat/crt/paths.h"
#include "compat/crt/replace_file.h"
#include "compat/crt/small_file.h"
#include "compat/d3d9/texture.h"
#include "compat/d3dx9/picture_data.h"
#include "compat/d3dx9/d3dx9_tex.h"

namespace {

// The largest side when the device states none (the stand-in device's own limit).
constexpr UINT kDefaultMaxSide = 8192;
// What a picture of this game can need, whatever the device allows: the game's largest picture
// is 1024 × 512. A side above 4096, or more than 4 Mi texels once the sides are rounded up to
// powers of two (16 MiB decoded), is refused from the header, so that a small file cannot make
// the loader decode, stretch and keep a full mip chain of hundreds of megabytes.
constexpr UINT kMaxPictureSide = 4096;
constexpr std::uint64_t kMaxPictureTexels = 4096 * 1024;
// The most texels a picture file can stand for per byte: a run-length TGA packet of two bytes
// repeats one 8-bit texel 128 times. A file claiming more is damaged, whatever its header says.
constexpr std::uint64_t kMaxTexelsPerByte = 64;
// Room for a file's header and palette beside its texels.
constexpr std::uint64_t kHeaderRoom = 64 * 1024;

UINT NextPowerOfTwo(UINT v) {
  UINT p = 1;
  while (p < v) p <<= 1;
  return p;
}

const stbi_uc* Bytes(const std::string& file) { return reinterpret_cast<const stbi_uc*>(file.data()); }

bool IsBmp(const std::string& file) { return file.size() >= 2 && file[0] == 'B' && file[1] == 'M'; }

// The height of a BMP whose information header is of 40 bytes or more: a signed number, negative
// for rows stored top down. The probe reports it as it stands, and the decoder takes its magnitude
// in an int, which the lowest value overflows; so the magnitude is taken here, in a wider type, and
// held to maxH before the decoder reads the header. The old 12-byte header states an unsigned
// height, which the probe reports as it is.
bool BmpHeight(const std::string& file, UINT maxH, int* h) {
  if (file.size() < 26) return false;
  if (compat::LittleEndian(file, 14, 4) == 12) return true;
  const std::int64_t stated = static_cast<std::int32_t>(compat::LittleEndian(file, 22, 4));
  const std::int64_t magnitude = stated < 0 ? -stated : stated;
  if (magnitude > static_cast<std::int64_t>(maxH)) return false;
  *h = static_cast<int>(magnitude);
  return true;
}

void MaxTextureSides(IDirect3DDevice9* device, UINT* w, UINT* h) {
  *w = *h = kDefaultMaxSide;
  D3DCAPS9 caps{};
  if (!device || FAILED(device->GetDeviceCaps(&caps))) return;
  if (caps.MaxTextureWidth) *w = std::min<UINT>(caps.MaxTextureWidth, kDefaultMaxSide);
  if (caps.MaxTextureHeight) *h = std::min<UINT>(caps.MaxTextureHeight, kDefaultMaxSide);
}

// The sides a picture may have: the device's limit, and never more than this game's pictures need.
void MaxPictureSides(IDirect3DDevice9* device, UINT* w, UINT* h) {
  MaxTextureSides(device, w, h);
  *w = std::min(*w, kMaxPictureSide);
  *h = std::min(*h, kMaxPictureSide);
}

// The picture's sides from its header, before anything is decoded: a BMP or TGA (the only
// formats the decoder is built with) whose sides are above 0, round up to at most the given
// limits and to no more than kMaxPictureTexels, and whose pixel data the file holds whole.
bool CheckPictureHeader(const std::string& file, UINT maxW, UINT maxH, int* w, int* h) {
  int channels = 0;
  if (file.empty() || file.size() > INT32_MAX ||
      !stbi_info_from_memory(Bytes(file), static_cast<int>(file.size()), w, h, &channels))
    return false;
  if (IsBmp(file) && !BmpHeight(file, maxH, h)) return false;
  if (*w <= 0 || *h <= 0 || static_cast<UINT>(*w) > maxW || static_cast<UINT>(*h) > maxH) return false;
  const UINT pw = NextPowerOfTwo(static_cast<UINT>(*w)), ph = NextPowerOfTwo(static_cast<UINT>(*h));
  if (pw > maxW || ph > maxH || std::uint64_t(pw) * ph > kMaxPictureTexels) return false;
  if (static_cast<std::uint64_t>(*w) * static_cast<std::uint64_t>(*h) > kMaxTexelsPerByte * file.size()) return false;
  // A picture cut short would be decoded with its missing rows black.
  return compat::PictureDataComplete(file, *w, *h);
}

// Bilinear stretch of an RGBA picture to a new size (texel centres mapped onto texel centres).
std::vector<unsigned char> Stretch(const unsigned char* src, int w, int h, int nw, int nh) {
  std::vector<unsigned char> out(std::size_t(nw) * nh * 4);
  for (int y = 0; y < nh; ++y) {
    float fy = std::clamp((y + 0.5f) * h / nh - 0.5f, 0.0f, static_cast<float>(h - 1));
    int y0 = static_cast<int>(fy), y1 = std::min(y0 + 1, h - 1);
    float ty = fy - y0;
    for (int x = 0; x < nw; ++x) {
      float fx = std::clamp((x + 0.5f) * w / nw - 0.5f, 0.0f, static_cast<float>(w - 1));
      int x0 = static_cast<int>(fx), x1 = std::min(x0 + 1, w - 1);
      float tx = fx - x0;
      for (int c = 0; c < 4; ++c) {
        float a = src[(std::size_t(y0) * w + x0) * 4 + c], b = src[(std::size_t(y0) * w + x1) * 4 + c];
        float d = src[(std::size_t(y1) * w + x0) * 4 + c], e = src[(std::size_t(y1) * w + x1) * 4 + c];
        float v = (a * (1 - tx) + b * tx) * (1 - ty) + (d * (1 - tx) + e * tx) * ty;
        out[(std::size_t(y) * nw + x) * 4 + c] = static_cast<unsigned char>(std::clamp(v + 0.5f, 0.0f, 255.0f));
      }
    }
  }
  return out;
}

// The next level of a mip chain: the mean of each 2×2 block (1×2 or 2×1 at the thin end).
std::vector<unsigned char> HalfSize(const std::vector<unsigned char>& src, int w, int h, int nw, int nh) {
  std::vector<unsigned char> out(std::size_t(nw) * nh * 4);
  for (int y = 0; y < nh; ++y)
    for (int x = 0; x < nw; ++x)
      for (int c = 0; c < 4; ++c) {
        int sx0 = std::min(2 * x, w - 1), sx1 = std::min(2 * x + 1, w - 1);
        int sy0 = std::min(2 * y, h - 1), sy1 = std::min(2 * y + 1, h - 1);
        int sum = src[(std::size_t(sy0) * w + sx0) * 4 + c] + src[(std::size_t(sy0) * w + sx1) * 4 + c] +
                  src[(std::size_t(sy1) * w + sx0) * 4 + c] + src[(std::size_t(sy1) * w + sx1) * 4 + c];
        out[(std::size_t(y) * nw + x) * 4 + c] = static_cast<unsigned char>((sum + 2) / 4);
      }
  return out;
}

void PutLe(std::vector<unsigned char>& b, std::size_t at, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

}  // namespace

HRESULT D3DXCreateTextureFromFileA(IDirect3DDevice9* pDevice, const char* pSrcFile, IDirect3DTexture9** ppTexture) {
  if (!pSrcFile || !ppTexture) return D3DERR_INVALIDCALL;
  *ppTexture = nullptr;
  UINT maxW = 0, maxH = 0;
  MaxPictureSides(pDevice, &maxW, &maxH);
  std::string file;
  const std::uint64_t maxTexels = std::min(std::uint64_t(maxW) * maxH, kMaxPictureTexels);
  if (!compat::ReadSmallFile(compat::ResolveReadPath(pSrcFile), maxTexels * 4 + kHeaderRoom, &file))
    return D3DXERR_INVALIDDATA;
  int w = 0, h = 0, channels = 0;
  if (!CheckPictureHeader(file, maxW, maxH, &w, &h)) return D3DXERR_INVALIDDATA;
  int dw = 0, dh = 0;
  unsigned char* pixels = stbi_load_from_memory(Bytes(file), static_cast<int>(file.size()), &dw, &dh, &channels, 4);
  if (!pixels) return D3DXERR_INVALIDDATA;
  if (dw != w || dh != h) {
    stbi_image_free(pixels);
    return D3DXERR_INVALIDDATA;
  }
  // BMP pictures have no alpha; TGA pictures keep theirs when they have one.
  bool alpha = (channels == 2 || channels == 4) && !IsBmp(file);
  UINT pw = NextPowerOfTwo(static_cast<UINT>(w)), ph = NextPowerOfTwo(static_cast<UINT>(h));
  std::vector<unsigned char> level;
  if (static_cast<int>(pw) == w && static_cast<int>(ph) == h)
    level.assign(pixels, pixels + std::size_t(w) * h * 4);
  else
    level = Stretch(pixels, w, h, static_cast<int>(pw), static_cast<int>(ph));
  stbi_image_free(pixels);

  compat::GlTexture9* texture = compat::GlTexture9::Create(pDevice, pw, ph, 0, 0,
                                                           alpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8, D3DPOOL_MANAGED);
  if (!texture) return E_OUTOFMEMORY;
  int lw = static_cast<int>(pw), lh = static_cast<int>(ph);
  for (UINT l = 0; l < texture->GetLevelCount(); ++l) {
    if (l > 0) {
      int nw = std::max(1, lw / 2), nh = std::max(1, lh / 2);
      level = HalfSize(level, lw, lh, nw, nh);
      lw = nw;
      lh = nh;
    }
    D3DLOCKED_RECT locked{};
    texture->LockRect(l, &locked, nullptr, 0);
    auto* dst = static_cast<unsigned char*>(locked.pBits);
    for (std::size_t i = 0; i < std::size_t(lw) * lh; ++i) {
      dst[i * 4 + 0] = level[i * 4 + 2];
      dst[i * 4 + 1] = level[i * 4 + 1];
      dst[i * 4 + 2] = level[i * 4 + 0];
      dst[i * 4 + 3] = alpha ? level[i * 4 + 3] : 0xFF;
    }
    texture->UnlockRect(l);
  }
  *ppTexture = texture;
  return D3D_OK;
}

HRESULT D3DXSaveSurfaceToFileA(const char* pDestFile, D3DXIMAGE_FILEFORMAT DestFormat, IDirect3DSurface9* pSrcSurface,
                               const PALETTEENTRY* /*pSrcPalette*/, const RECT* pSrcRect) {
  if (!pDestFile || !pSrcSurface || DestFormat != D3DXIFF_BMP) return D3DERR_INVALIDCALL;
  D3DSURFACE_DESC desc{};
  if (FAILED(pSrcSurface->GetDesc(&desc))) return D3DERR_INVALIDCALL;
  RECT r = pSrcRect ? *pSrcRect : RECT{0, 0, static_cast<LONG>(desc.Width), static_cast<LONG>(desc.Height)};
  if (r.left < 0 || r.top < 0 || r.right > static_cast<LONG>(desc.Width) || r.bottom > static_cast<LONG>(desc.Height) ||
      r.right <= r.left || r.bottom <= r.top)
    return D3DERR_INVALIDCALL;
  D3DLOCKED_RECT locked{};
  if (FAILED(pSrcSurface->LockRect(&locked, nullptr, D3DLOCK_READONLY))) return D3DERR_INVALIDCALL;
  int w = r.right - r.left, h = r.bottom - r.top;
  std::size_t rowBytes = (std::size_t(w) * 3 + 3) & ~std::size_t(3);
  std::vector<unsigned char> file(54 + rowBytes * h, 0);
  file[0] = 'B';
  file[1] = 'M';
  PutLe(file, 2, static_cast<std::uint32_t>(file.size()), 4);
  PutLe(file, 10, 54, 4);
  PutLe(file, 14, 40, 4);
  PutLe(file, 18, static_cast<std::uint32_t>(w), 4);
  PutLe(file, 22, static_cast<std::uint32_t>(h), 4);  // positive: rows stored bottom-up
  PutLe(file, 26, 1, 2);
  PutLe(file, 28, 24, 2);
  PutLe(file, 34, static_cast<std::uint32_t>(rowBytes * h), 4);
  PutLe(file, 38, 2835, 4);
  PutLe(file, 42, 2835, 4);
  const auto* bits = static_cast<const unsigned char*>(locked.pBits);
  for (int y = 0; y < h; ++y) {
    const unsigned char* src = bits + std::size_t(r.top + y) * locked.Pitch + std::size_t(r.left) * 4;
    unsigned char* dst = file.data() + 54 + rowBytes * std::size_t(h - 1 - y);
    for (int x = 0; x < w; ++x) {
      dst[x * 3 + 0] = src[x * 4 + 0];
      dst[x * 3 + 1] = src[x * 4 + 1];
      dst[x * 3 + 2] = src[x * 4 + 2];
    }
  }
  pSrcSurface->UnlockRect();
  // A saved picture is the player's: it never takes the name of anything that is there already
  // (an older picture, a link), and a save cut short (a full disk, a file size limit) leaves no
  // part of a picture behind.
  const std::string path = compat::ResolvePath(pDestFile);
  const bool ok = compat::WriteWholeFile(path, file.data(), file.size(), compat::ExistingName::kKeep);
  return ok ? D3D_OK : D3DERR_INVALIDCALL;
}
