// Picture files as textures: any bytes give a texture or D3DXERR_INVALIDDATA, never a crash or a
// huge allocation.
#include <d3dx9.h>

#include <cstdint>

#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = fuzz::WriteScratch("picture.tga", data, size);
  IDirect3DTexture9* texture = nullptr;
  if (SUCCEEDED(D3DXCreateTextureFromFileA(nullptr, path.c_str(), &texture))) texture->Release();
  return 0;
}
