// Textures from picture files and pictures of surfaces to files.
#pragma once

#include "compat/d3d9/d3d9_interfaces.h"

enum D3DXIMAGE_FILEFORMAT : DWORD {
  D3DXIFF_BMP = 0,
  D3DXIFF_JPG = 1,
  D3DXIFF_TGA = 2,
  D3DXIFF_PNG = 3,
  D3DXIFF_DDS = 4,
};

struct PALETTEENTRY {
  BYTE peRed, peGreen, peBlue, peFlags;
};

constexpr HRESULT D3DXERR_INVALIDDATA = static_cast<HRESULT>(0x88760B59u);

// A managed texture from a BMP or TGA file (the name is resolved as Windows would; the format is
// told by the file's header bytes, not its name): the size rounded up to powers of two with the
// picture stretched to fill, a full box-filtered mip chain, A8R8G8B8 when a TGA has alpha, else
// X8R8G8B8 (alpha reads 1), top row at v = 0.
// Safe on any thread: nothing reaches OpenGL until the texture is first drawn.
// D3DXERR_INVALIDDATA for a missing or unreadable file, another format, a side of 0 or one that
// rounds up past the device's limit, and a file too short for the sides its header states; all of
// this is checked before anything is decoded.
HRESULT D3DXCreateTextureFromFileA(IDirect3DDevice9* pDevice, const char* pSrcFile, IDirect3DTexture9** ppTexture);

// Writes the surface (the whole of it when pSrcRect is NULL) as an upright 24-bit BMP file.
// Only D3DXIFF_BMP is written; other formats give D3DERR_INVALIDCALL. The file is new: a name
// that something has already (a file, a link) gives D3DERR_INVALIDCALL and is left as it is, as
// is every name when the write fails (compat/crt/replace_file.h).
HRESULT D3DXSaveSurfaceToFileA(const char* pDestFile, D3DXIMAGE_FILEFORMAT DestFormat, IDirect3DSurface9* pSrcSurface,
                               const PALETTEENTRY* pSrcPalette, const RECT* pSrcRect);
