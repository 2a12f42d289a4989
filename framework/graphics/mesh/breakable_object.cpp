/*
 * Turns a loaded mesh into triangles that fly apart. After the base load, every vertex of every
 * container is copied once, with its normal pushed by up to ±0.5 on each axis, and is paired with
 * a random unit spin axis, in container order. Each Update rewrites the same vertex buffers,
 * walking the containers in that same order so that piece k of the list matches the vertex being
 * written. Positions are recomputed from the stored originals each time, so the result depends
 * only on the object's time and not on earlier updates.
 */
#include "framework/graphics/mesh/breakable_object.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>

namespace {

// With a RAND_MAX of 32767 this lies in [−0.5, 0.5]; a larger RAND_MAX gives larger offsets.
float RandomOffset() { return static_cast<float>(rand()) / 32767.0f - 0.5f; }

constexpr DWORD kVertexSize = 24;  // position and normal

}  // namespace

CD3DXBreakableObject::CD3DXBreakableObject(float flightSpeed, float spinSpeed)
    : m_FlightSpeed(flightSpeed), m_SpinSpeed(spinSpeed) {
  // Only a head start: both vectors grow past 256 for larger meshes.
  m_Pieces.reserve(256);
  m_Axes.reserve(256);
}

CD3DXBreakableObject::~CD3DXBreakableObject() { CD3DXObject::Release(); }

void CD3DXBreakableObject::Load(const char* file) {
  CD3DXObject::Load(file);
  MakePieces(file);
}

void CD3DXBreakableObject::MakePieces(const char* file) {
  // Reading anything but separate 24-byte triangles would run past the vertices.
  bool readable = true;
  // Every container is checked before any is read, so a bad mesh throws before any piece is added.
  ForEachContainer(m_Root, [&](MeshContainerEx* c, FrameEx*) {
    ID3DXMesh* mesh = c->MeshData.pMesh;
    if (mesh->GetNumBytesPerVertex() != kVertexSize || mesh->GetNumVertices() % 3 != 0 || c->pSkinInfo)
      readable = false;
  });
  if (!readable) {
    // The thread_local buffer outlives the throw, so the catcher can read the text until the next
    // failure on this thread.
    static thread_local char buffer[1024];
    std::snprintf(buffer, sizeof(buffer), "Failed CD3DXBreakableObject::Load %s", file ? file : "");
    throw static_cast<const char*>(buffer);
  }
  ForEachContainer(m_Root, [this](MeshContainerEx* c, FrameEx*) {
    ID3DXMesh* mesh = c->MeshData.pMesh;
    IDirect3DVertexBuffer9* buffer = nullptr;
    mesh->GetVertexBuffer(&buffer);
    void* data = nullptr;
    buffer->Lock(0, 0, &data, 0);
    const float* v = static_cast<const float*>(data);
    // v steps by 6 floats (24 bytes): the position's x, y, z, then the normal's.
    for (DWORD i = 0; i < mesh->GetNumVertices(); ++i, v += 6) {
      Piece p;
      p.position = D3DXVECTOR3(v[0], v[1], v[2]);
      p.normal = D3DXVECTOR3(v[3], v[4], v[5]);
      p.normal.x += RandomOffset();
      p.normal.y += RandomOffset();
      p.normal.z += RandomOffset();
      D3DXVECTOR3 axis;
      axis.x = RandomOffset();
      axis.y = RandomOffset();
      axis.z = RandomOffset();
      D3DXVec3Normalize(&axis, &axis);
      m_Pieces.push_back(p);
      m_Axes.push_back(axis);
    }
    buffer->Unlock();
    buffer->Release();
  });
}

void CD3DXBreakableObject::Update() {
  CD3DXObject::Update();
  MovePieces();
}

void CD3DXBreakableObject::MovePieces() {
  // One time drives both motions: at t = 2 with spin speed 1.5 and flight speed 4, a piece has
  // turned 3 radians and moved 8 × its disturbed normal.
  const float t = static_cast<float>(GetTime());
  std::size_t counter = 0;
  ForEachContainer(m_Root, [&](MeshContainerEx* c, FrameEx*) {
    ID3DXMesh* mesh = c->MeshData.pMesh;
    IDirect3DVertexBuffer9* buffer = nullptr;
    mesh->GetVertexBuffer(&buffer);
    void* data = nullptr;
    buffer->Lock(0, 0, &data, 0);
    float* v = static_cast<float*>(data);
    const DWORD triangles = mesh->GetNumVertices() / 3;
    // counter runs on across containers, so the second container's pieces start where the first's
    // end; the bound keeps the reads inside m_Pieces.
    for (DWORD k = 0; k < triangles && counter + 3 <= m_Pieces.size(); ++k, counter += 3) {
      const Piece& p0 = m_Pieces[counter];
      const Piece& p1 = m_Pieces[counter + 1];
      const Piece& p2 = m_Pieces[counter + 2];
      const D3DXVECTOR3& n = p0.normal;
      // The centre is the mean of the three original corners, the point each piece spins about.
      const D3DXVECTOR3 centre = (p2.position + p1.position + p0.position) * 0.33333334f;
      // Each triangle spins about the axis drawn for its first vertex.
      D3DXMATRIX r;
      D3DXMatrixRotationAxis(&r, &m_Axes[counter], t * m_SpinSpeed);
      const Piece* corners[3] = {&p0, &p1, &p2};
      for (int i = 0; i < 3; ++i) {
        const D3DXVECTOR3 d = corners[i]->position - centre;
        float* out = v + (static_cast<std::size_t>(k) * 3 + i) * 6;
        // Each corner's offset from the centre is rotated, then added back at the centre moved
        // along n; only the position floats are written, and the normals in the buffer stay as
        // loaded.
        out[0] = centre.x + (r._11 * d.x + r._12 * d.y + r._13 * d.z) + n.x * m_FlightSpeed * t;
        out[1] = centre.y + (r._21 * d.x + r._22 * d.y + r._23 * d.z) + n.y * m_FlightSpeed * t;
        out[2] = centre.z + (r._31 * d.x + r._32 * d.y + r._33 * d.z) + n.z * m_FlightSpeed * t;
      }
    }
    buffer->Unlock();
    buffer->Release();
  });
}
