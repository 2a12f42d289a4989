// Hooks for tests of the layers above: they reach paths that never happen on this platform.
#pragma once

#include "compat/d3d9/d3d9_interfaces.h"

namespace compat {

// The device answers D3DERR_DEVICENOTRESET from TestCooperativeLevel until its next Reset, as
// a device does after a lost full-screen window comes back.
void ForceDeviceNotReset(IDirect3DDevice9* device);

// With caching off, every draw sends all OpenGL state again (a test renders a scene both ways
// and requires the same pixels: a state group never marked dirty shows up as a difference).
void SetGlStateCaching(IDirect3DDevice9* device, bool on);

// When false, devices report no 8-bit stencil: a D24S8 device cannot be created and D24S8 is
// not a valid format, as on a card without stencil.
void SetStencilAvailable(bool available);
bool IsStencilAvailable();

}  // namespace compat
