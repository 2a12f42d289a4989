// Hooks for tests of the layers above: they reach paths that never happen on this platform.
#pragma once

#include <vector>

#include "compat/d3d9/d3d9_interfaces.h"

namespace compat {

// The device answers D3DERR_DEVICENOTRESET from TestCooperativeLevel until its next Reset, as
// a device does after a lost full-screen window comes back.
void ForceDeviceNotReset(IDirect3DDevice9* device);

// With caching off, every draw sends all OpenGL state again (a test renders a scene both ways
// and requires the same pixels: a state group never marked dirty shows up as a difference).
void SetGlStateCaching(IDirect3DDevice9* device, bool on);

// On: the device draws with the all-in-one program that branches on uniforms instead of the
// programs generated per state, so that a test can render a scene both ways and require the
// same pixels.
void UseReferenceProgram(IDirect3DDevice9* device, bool on);

// What the device did about compiling: the state table's programs are built and its draw states
// drawn once when the device is made; programs the table lacks are built when first drawn with,
// and a draw state it lacks makes llvmpipe compile in that frame.
struct DeviceProgramStats {
  int known = 0;         // programs in the built-in table
  int builtAtStart = 0;  // programs built when the device was made
  double startMilliseconds = 0;
  int builtLater = 0;    // programs built on first use
  double laterMilliseconds = 0;
  int failed = 0;        // keys whose program did not build (drawn with the reference instead)
  int warmed = 0;        // draw states of the table drawn when the device was made
  int warmedExactly = 0; // of those, drawn with the very state the table holds
  double warmMilliseconds = 0;
  int newDrawStates = 0; // draw states met that the table lacks
};
// False for a device that is not the OpenGL one.
bool GetProgramStats(IDirect3DDevice9* device, DeviceProgramStats* stats);

// Where a device's frames went: wall time inside BeginScene ... EndScene (draw submission) and
// inside Present, summed since the last take. False for a device that is not the OpenGL one.
struct DeviceFrameTimes {
  double sceneMilliseconds = 0;
  double presentMilliseconds = 0;
};
bool TakeFrameTimes(IDirect3DDevice9* device, DeviceFrameTimes* times);

// When false, devices report no 8-bit stencil: a D24S8 device cannot be created and D24S8 is
// not a valid format, as on a card without stencil.
void SetStencilAvailable(bool available);
bool IsStencilAvailable();

// Textures (render targets and the back buffer included) and depth-stencil surfaces that are
// alive now, on any device: a leak shows as a count that grows over repeated set-ups.
int LiveTextureCount();
int LiveDepthStencilCount();

// A pretend adapter for the device-creation fallbacks: which capabilities it reports, the
// desktop format, and how many CreateDevice attempts fail before the real device is made.
// Every attempt is recorded.
struct CreateAttempt {
  D3DDEVTYPE type;
  DWORD flags;
  D3DFORMAT depthFormat;
};
struct SimulatedAdapter {
  bool halCaps = true;
  bool refCaps = true;
  DWORD vertexShaderVersion = 0xFFFE0200;
  D3DFORMAT desktopFormat = D3DFMT_X8R8G8B8;
  int failingAttempts = 0;
  std::vector<CreateAttempt> attempts;
};
// While `adapter` is set, the Direct3D object answers from it; nullptr goes back to the real
// adapter.
void SimulateAdapter(SimulatedAdapter* adapter);

}  // namespace compat
