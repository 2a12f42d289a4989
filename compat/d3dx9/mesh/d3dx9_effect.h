// Effects: named techniques of passes, each pass a GLSL vertex and fragment shader, with named
// matrix and texture parameters. While a pass is applied (Pass or BeginPass, until the next Pass,
// EndPass or End), ID3DXMesh::DrawSubset draws with the pass's shaders, the device's other state
// (target, viewport, depth, stencil, blending, culling) applied as for any draw. Parameters are
// uploaded at each draw, so a matrix set between Pass and a draw reaches that draw. Passes change
// no device state of their own, so End has nothing to restore.
//
// The effect file format (this layer's own), line by line:
//
//   # a comment (also "//"), outside shader blocks
//   parameter matrix g_mWorldViewProjection
//   parameter texture g_Texture
//   technique RenderScene
//   pass P0
//   vertex {{
//     void main() { gl_Position = ToDeviceClip(g_mWorldViewProjection * vec4(aPosition.xyz, 1.0));
//                   vTexCoord = aTexCoord; }
//   }}
//   fragment {{
//     void main() { fragColor = texture(g_Texture, vTexCoord); }
//   }}
//
// The file is at most 1 MiB, with at most 256 parameters (names of at most 255 characters) and
// 32 passes in all. The blocks may use the preprocessor; the text the compiler sees once their
// macros are expanded is at most 2^18 tokens and 2 MiB for the whole effect, with expansions
// nested at most 64 deep. Every parameter must be declared before the techniques. A pass belongs to the technique above it and needs both blocks; the blocks are
// GLSL 1.30 bodies without a #version line. Declared parameters become uniforms of every shader
// (matrices as mat4, textures as sampler2D) and need not be declared again. A matrix arrives so that `M * v` is the platform's row vector × matrix
// product. The vertex shader reads the attributes aPosition (vec4, w = 1), aNormal (vec3),
// aColor (vec4) and aTexCoord (vec2) and must write gl_Position through ToDeviceClip(clip), which
// maps the platform's clip space (y up, depth 0..w, its pixel centres) onto the device's. The
// fragment shader writes `fragColor`. Varyings are declared by the shaders themselves.
//
// Creation reads and checks the file on any thread; shaders compile where an OpenGL context is
// current (at creation when one is, else at the first draw). Errors go to the error buffer as
// "<file>(<line>): <message>" texts.
#pragma once

#include "compat/d3dx9/mesh/d3dx9_mesh.h"

using D3DXHANDLE = const char*;

struct D3DXMACRO {
  LPCSTR Name;
  LPCSTR Definition;
};
struct ID3DXInclude;
struct ID3DXEffectPool;

constexpr DWORD D3DXSHADER_DEBUG = 0x1;
constexpr DWORD D3DXSHADER_SKIPOPTIMIZATION = 0x4;

struct ID3DXEffect : IUnknown {
  // A handle to the technique or parameter of that name, or NULL.
  virtual D3DXHANDLE GetTechniqueByName(LPCSTR pName) = 0;
  virtual D3DXHANDLE GetParameterByName(D3DXHANDLE hParent, LPCSTR pName) = 0;
  virtual HRESULT SetTechnique(D3DXHANDLE hTechnique) = 0;
  virtual D3DXHANDLE GetCurrentTechnique() = 0;
  virtual HRESULT SetMatrix(D3DXHANDLE hParameter, const D3DXMATRIX* pMatrix) = 0;
  virtual HRESULT GetMatrix(D3DXHANDLE hParameter, D3DXMATRIX* pMatrix) = 0;
  // The texture is referenced while set.
  virtual HRESULT SetTexture(D3DXHANDLE hParameter, IDirect3DBaseTexture9* pTexture) = 0;
  // Starts the current technique (the first when none was set); *pPasses receives its pass count.
  virtual HRESULT Begin(UINT* pPasses, DWORD Flags) = 0;
  // Applies pass i until the next Pass, EndPass or End.
  virtual HRESULT Pass(UINT Pass) = 0;
  virtual HRESULT BeginPass(UINT Pass) = 0;
  // Parameters are uploaded at every draw; nothing is pending.
  virtual HRESULT CommitChanges() = 0;
  virtual HRESULT EndPass() = 0;
  virtual HRESULT End() = 0;
};
using LPD3DXEFFECT = ID3DXEffect*;

HRESULT D3DXCreateEffectFromFileA(IDirect3DDevice9* pDevice, LPCSTR pSrcFile, const D3DXMACRO* pDefines,
                                  ID3DXInclude* pInclude, DWORD Flags, ID3DXEffectPool* pPool,
                                  ID3DXEffect** ppEffect, ID3DXBuffer** ppCompilationErrors);
