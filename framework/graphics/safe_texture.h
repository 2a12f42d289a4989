// Textures shared through one list of reference-counted entries keyed by the file they are
// loaded from, and the small handle objects hold. Plane textures (render targets made in memory)
// get entries of their own that are never shared.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include <d3d9.h>

struct TextureEntry {
  IDirect3DTexture9* texture = nullptr;  // NULL once released, or when the load failed
  // The file's full path (_fullpath: one for every spelling of a file's name), or
  // "__PlaneTexture%d", which no full path equals.
  std::string name;
  int referenceCount = 1;                // handles that hold the entry
};

class CD3DSafeTexture {
 public:
  // Takes the listed entry of the file that `file` names (count + 1), however the name is spelt,
  // or loads the file into a new one. Throws "Failed CD3DSafeTexture::CreateTexture
  // D3DXCreateTextureFromFile[<file>]", also for a name that leads to no file; the handle then
  // holds an unlisted entry without a texture, deleted by Release.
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
