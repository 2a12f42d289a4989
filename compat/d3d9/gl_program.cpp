// Shader compilation and program linking with the device's attribute slots.
#include "compat/d3d9/gl_program.h"

namespace compat {
namespace {

// Returns the shader name. On failure it deletes the shader, appends the info log to *log and
// returns 0; the zeroed buffer and the size minus one keep the text terminated at 2047 characters.
GLuint CompileShader(GLenum type, const std::string& source, std::string* log) {
  GLuint shader = glCreateShader(type);
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char buffer[2048] = {};
    glGetShaderInfoLog(shader, sizeof(buffer) - 1, nullptr, buffer);
    *log += "shader compilation failed: ";
    *log += buffer;
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

GLuint BuildProgram(const std::string& vertexSource, const std::string& fragmentSource, std::string* log) {
  GLuint v = CompileShader(GL_VERTEX_SHADER, vertexSource, log);
  // Both stages are compiled even when the first fails, so *log gathers the messages of both.
  GLuint f = CompileShader(GL_FRAGMENT_SHADER, fragmentSource, log);
  if (!v || !f) {
    if (v) glDeleteShader(v);
    if (f) glDeleteShader(f);
    return 0;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, v);
  glAttachShader(program, f);
  // These bindings only take effect at the next link, so they must come before glLinkProgram; they
  // pin the shader names to the VertexAttribute slots and output 0.
  glBindAttribLocation(program, kPosition, "aPosition");
  glBindAttribLocation(program, kNormal, "aNormal");
  glBindAttribLocation(program, kColor, "aColor");
  glBindAttribLocation(program, kTexCoord, "aTexCoord");
  glBindFragDataLocation(program, 0, "fragColor");
  glLinkProgram(program);
  // The shaders are attached, so deleting them here only flags them; they go with the program,
  // which stays usable.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    char buffer[2048] = {};
    glGetProgramInfoLog(program, sizeof(buffer) - 1, nullptr, buffer);
    *log += "shader link failed: ";
    *log += buffer;
    // A failed program is deleted as well, so a 0 result leaves no GL object behind.
    glDeleteProgram(program);
    return 0;
  }
  return program;
}

}  // namespace compat
