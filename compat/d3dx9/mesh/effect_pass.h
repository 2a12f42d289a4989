// The seam between effects and mesh drawing: the pass applied on this thread, if any, and how a
// mesh draws through it.
#pragma once

#include "compat/d3dx9/mesh/mesh_data.h"
#include <d3d9.h>

namespace compat {

class EffectPass {
 public:
  virtual ~EffectPass() = default;
  // Draws `faces` triangles of the mesh data with the pass's shaders.
  virtual HRESULT DrawTriangles(IDirect3DDevice9* device, const meshdata::MeshData& mesh, const DWORD* indices,
                                UINT faces, UINT minVertex, UINT numVertices) = 0;
};

EffectPass* ActiveEffectPass();
void SetActiveEffectPass(EffectPass* pass);

}  // namespace compat
