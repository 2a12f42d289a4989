// Building the GL programs that draw through the device: the fixed-function programs it generates
// and the passes of effects. Both read a vertex through the same attribute slots, which the device
// fills from the vertex format at every draw.
#pragma once

#include <epoxy/gl.h>

#include <string>

namespace compat {

enum VertexAttribute : GLuint { kPosition = 0, kNormal = 1, kColor = 2, kTexCoord = 3 };

// Compiles and links a program whose vertex shader reads aPosition, aNormal, aColor and aTexCoord
// and whose fragment shader writes fragColor. Returns 0 and appends the compiler's or linker's
// messages to `log` when it fails; nothing is left behind then. Needs a current context.
GLuint BuildProgram(const std::string& vertexSource, const std::string& fragmentSource, std::string* log);

}  // namespace compat
