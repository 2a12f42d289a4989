// OpenGL names of resources released on a thread without the context (the stage loader):
// they are queued here and deleted by the device on the drawing thread.
#pragma once

#include <epoxy/gl.h>

namespace compat {

void QueueGlTextureDelete(GLuint name);
void QueueGlRenderbufferDelete(GLuint name);
// Deletes what was queued; drawing thread only.
void CollectGlGarbage();

}  // namespace compat
