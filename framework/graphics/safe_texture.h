// Textures shared through one list of reference-counted entries keyed by file name, and the
// small handle objects hold. Plane textures (render targets made in memory) get entries of
// their own that are never shared.
#pragma once

#include <mutex>
#include <vector>

#include <d3d9.h>

struct TextureEntry {
  IDirect3DTexture9* texture = nullptr;  // NULL once released, or when the load failed
  char name[1024] = {};                  // the file name as given, or "__PlaneTexture%d"
  int referenceCount = 1;                // handles that hold the entry
};

class CD3DSafeTexture {
 public:
  // Takes the listed entry of this exact name (count + 1) or loads the file into a new one.
  // Throws "Failed CD3DSafeTexture::CreateTexture D3DXCreateTextureFromFile[<file>]"; the
  // handle then holds an unlisted entry without a texture, deleted by Release.
  void CreateTexture(const char* file);
  // A new, never shared entry named "__PlaneTexture<n>".
  void CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool);
  // Gives up this handle's reference; the last one releases the texture and deletes the entry.
  void Release();

  IDirect3DTexture9* GetTexture() const { return entry ? entry->texture : nullptr; }

  TextureEntry* entry = nullptr;
  int stage = -1;  // the stage last bound to through SafeSetTexture, or -1
};

// Every listed entry in order of creation. Both the main thread and the stage loader add to
// it, so every access holds g_TextureListLock.
extern std::vector<TextureEntry*>& g_TextureList;
extern std::mutex& g_TextureListLock;
extern int g_PlaneTextureCounter;

// The entry last bound on each texture stage through the cache, or none.
extern CD3DSafeTexture g_BoundTextures[8];
