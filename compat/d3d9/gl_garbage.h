// OpenGL names of resources released on a thread without the context (the stage loader):
// they are queued here and deleted by the device on the drawing thread.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>

namespace compat {

// Each device's context is one generation; names of an older generation died with its
// context and are neither deleted nor used again.
std::uint64_t GlGeneration();
void NewGlGeneration();

void QueueGlTextureDelete(GLuint name, std::uint64_t generation);
void QueueGlRenderbufferDelete(GLuint name, std::uint64_t generation);
// Deletes what was queued; drawing thread only.
void CollectGlGarbage();

}  // namespace compat
