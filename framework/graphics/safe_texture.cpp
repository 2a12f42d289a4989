// The shared texture list and its handles.
#include "framework/graphics/safe_texture.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "framework/graphics/directx9.h"

int g_PlaneTextureCounter = 0;

namespace {

thread_local char g_Message[1024];

void Unlist(TextureEntry* entry) {
  std::lock_guard<std::mutex> guard(g_TextureListLock);
  auto it = std::find(g_TextureList.begin(), g_TextureList.end(), entry);
  if (it != g_TextureList.end()) g_TextureList.erase(it);
}

}  // namespace

void CD3DSafeTexture::CreateTexture(const char* file) {
  // The list is keyed by the file's full path, so that one file named in many ways (a leading
  // ".\", doubled slashes, "..", letter case) is loaded once, and a key is never cut short.
  std::unique_ptr<char, decltype(&std::free)> fullPath(_fullpath(nullptr, file, 0), &std::free);
  if (fullPath) {
    std::lock_guard<std::mutex> guard(g_TextureListLock);
    for (TextureEntry* e : g_TextureList) {
      if (e->name == fullPath.get()) {
        ++e->referenceCount;
        entry = e;
        return;
      }
    }
  }
  entry = new TextureEntry;
  // A name that leads to no file is still given to the loader, which fails on it as on any file
  // it cannot read. Should the file have appeared only since, it has no key and fails as well.
  const bool loaded = SUCCEEDED(D3DXCreateTextureFromFileA(g_Device, file, &entry->texture));
  if (!loaded || !fullPath) {
    if (loaded) entry->texture->Release();
    entry->texture = nullptr;
    std::snprintf(g_Message, sizeof g_Message, "Failed CD3DSafeTexture::CreateTexture D3DXCreateTextureFromFile[%s]",
                  file);
    throw static_cast<const char*>(g_Message);
  }
  entry->name = fullPath.get();
  std::lock_guard<std::mutex> guard(g_TextureListLock);
  // Another thread may have listed the same file meanwhile; the first entry stays the shared one.
  g_TextureList.push_back(entry);
}

void CD3DSafeTexture::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                                    D3DPOOL pool) {
  entry = new TextureEntry;
  if (FAILED(g_Device->CreateTexture(width, height, levels, usage, format, pool, &entry->texture, nullptr))) {
    entry->texture = nullptr;
    throw "FAILED CD3DSafeTexture::CreateTexture CreateTexture";
  }
  std::lock_guard<std::mutex> guard(g_TextureListLock);
  entry->name = "__PlaneTexture" + std::to_string(g_PlaneTextureCounter);
  ++g_PlaneTextureCounter;
  g_TextureList.push_back(entry);
}

void CD3DSafeTexture::Release() {
  if (!entry) return;
  if (--entry->referenceCount > 0) return;
  if (entry->texture) {
    entry->texture->Release();
    entry->texture = nullptr;
  }
  Unlist(entry);
  // A slot never holds an entry that was deleted.
  for (CD3DSafeTexture& slot : g_BoundTextures)
    if (slot.entry == entry) slot.entry = nullptr;
  delete entry;
  entry = nullptr;
}

void CDirectX9::CreateTexture(const char* file, CD3DSafeTexture* texture) { texture->CreateTexture(file); }

void CDirectX9::CreatePlaneTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                   CD3DSafeTexture* texture) {
  texture->CreateTexture(width, height, levels, usage, format, pool);
}

void CDirectX9::ReleaseTexture(CD3DSafeTexture* texture) {
  if (texture->entry && texture->stage >= 0 && texture->stage < MAX_TEXTURESTAGE &&
      g_BoundTextures[texture->stage].entry == texture->entry)
    g_BoundTextures[texture->stage].entry = nullptr;
  texture->Release();
}
