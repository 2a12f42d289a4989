// The plain OpenGL yardstick of the device benchmark.
#include "tests/bench/raw_baseline.h"

#include <cstdio>
#include <string>

#include "compat/d3d9/gl_program.h"

namespace bench {
namespace {

using compat::kColor;
using compat::kNormal;
using compat::kPosition;
using compat::kTexCoord;

// Per-vertex lighting by one directional light and the ambient level, the vertex colour as the
// diffuse colour: what the device computes for the lit strip.
const char* const kLitVertex = R"(#version 130
in vec3 aPosition;
in vec3 aNormal;
in vec4 aColor;
uniform mat4 uMatrix;
uniform vec3 uLightDir;
uniform vec3 uDiffuse;
uniform vec3 uAmbient;
out vec4 vColor;
void main() {
  vec4 clip = uMatrix * vec4(aPosition, 1.0);
  gl_Position = vec4(clip.x, clip.y, 2.0 * clip.z - clip.w, clip.w);
  float lambert = max(dot(aNormal, -uLightDir), 0.0);
  vColor = vec4(clamp(uAmbient + aColor.rgb * uDiffuse * lambert, 0.0, 1.0), aColor.a);
}
)";

// Screen-space vertices in pixels, y down, with the pixel-centre shift.
const char* const kScreenVertex = R"(#version 130
in vec4 aPosition;
in vec4 aColor;
in vec2 aTexCoord;
uniform vec2 uViewport;
out vec4 vColor;
out vec2 vTexCoord;
void main() {
  vec2 ndc = (aPosition.xy + 0.484375) / uViewport * 2.0 - 1.0;
  gl_Position = vec4(ndc.x, -ndc.y, aPosition.z * 2.0 - 1.0, 1.0);
  vColor = aColor;
  vTexCoord = aTexCoord;
}
)";

// Every fragment program keeps the alpha test the device case has on (alpha 0 is discarded).
const char* const kPlainFragment = R"(#version 130
in vec4 vColor;
out vec4 fragColor;
void main() {
  if (vColor.a < 0.5 / 255.0) discard;
  fragColor = vColor;
}
)";

// Samples the texture on unit 0 and multiplies it by the vertex colour before the same alpha test.
const char* const kTexturedFragment = R"(#version 130
in vec4 vColor;
in vec2 vTexCoord;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
  vec4 c = texture(uTexture, vTexCoord) * vColor;
  if (c.a < 0.5 / 255.0) discard;
  fragColor = c;
}
)";

// The programs are built as the device builds its own (same attribute slots); what the
// baseline measures is the drawing.
GLuint Link(const char* vertex, const char* fragment) {
  std::string log;
  // Returns 0 on failure after printing the build log; Init treats 0 as failure.
  GLuint p = compat::BuildProgram(vertex, fragment, &log);
  if (!p) std::fprintf(stderr, "raw baseline program: %s\n", log.c_str());
  return p;
}

}  // namespace

// Builds its own hidden window and context of the scene's size and links the three programs. It
// sets their unchanging uniforms, uploads the given mip levels and fixes the state shared by all
// draws. On success it puts back the context that was current before.
bool RawBaseline::Init(const RawScene& scene) {
  m_Scene = scene;
  SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
  SDL_GLContext previous = SDL_GL_GetCurrentContext();
  // These attributes apply to the context created next, so they are set before the window and
  // context.
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);  // nothing here uses a stencil
  m_Window = SDL_CreateWindow("raw", 0, 0, scene.width, scene.height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!m_Window) return false;
  m_Context = SDL_GL_CreateContext(m_Window);
  if (!m_Context) return false;
  SDL_GL_MakeCurrent(m_Window, m_Context);
  // The swap does not wait for the display's refresh, so frames are not held back.
  SDL_GL_SetSwapInterval(0);

  m_Lit = Link(kLitVertex, kPlainFragment);
  m_Textured = Link(kScreenVertex, kTexturedFragment);
  m_Plain = Link(kScreenVertex, kPlainFragment);
  if (!m_Lit || !m_Textured || !m_Plain) return false;
  glUseProgram(m_Lit);
  // The row-major matrix is read as column-major, that is transposed. This turns its row-vector
  // product into the shader's matrix × vector with the same result.
  glUniformMatrix4fv(glGetUniformLocation(m_Lit, "uMatrix"), 1, GL_FALSE, scene.worldViewProj);
  glUniform3fv(glGetUniformLocation(m_Lit, "uLightDir"), 1, scene.lightDir);
  glUniform3fv(glGetUniformLocation(m_Lit, "uDiffuse"), 1, scene.lightDiffuse);
  glUniform3fv(glGetUniformLocation(m_Lit, "uAmbient"), 1, scene.ambient);
  const float viewport[2] = {static_cast<float>(scene.width), static_cast<float>(scene.height)};
  for (GLuint p : {m_Textured, m_Plain}) {
    glUseProgram(p);
    glUniform2fv(glGetUniformLocation(p, "uViewport"), 1, viewport);
    // The plain program has no uTexture; its location is -1, and setting location -1 is ignored.
    glUniform1i(glGetUniformLocation(p, "uTexture"), 0);
  }
  glUseProgram(0);

  glGenTextures(1, &m_Texture);
  glBindTexture(GL_TEXTURE_2D, m_Texture);
  int size = scene.textureSize;
  // Each level is half the previous one's size, down to 1; a textureSize of 64 gives 64, 32, 16
  // and so on.
  for (std::size_t level = 0; level < scene.texels.size(); ++level, size = size > 1 ? size / 2 : 1)
    glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), GL_RGBA8, size, size, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                 scene.texels[level].data());
  // Capping the top level at the last one uploaded lets the mipmapped minifying filter find the
  // texture complete with just these levels.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(scene.texels.size()) - 1);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glFrontFace(GL_CW);  // clockwise on the screen is the front, as in the device case
  glCullFace(GL_BACK);
  glEnable(GL_CULL_FACE);
  glDisable(GL_DITHER);
  glViewport(0, 0, scene.width, scene.height);

  // Puts back the previous window and context, so the device side keeps its own current.
  SDL_GL_MakeCurrent(previousWindow, previous);
  return true;
}

// Object deletes act on the current context, so its own is made current for them. The previous one
// is restored before the context and window are destroyed.
RawBaseline::~RawBaseline() {
  if (m_Context) {
    SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
    SDL_GLContext previous = SDL_GL_GetCurrentContext();
    SDL_GL_MakeCurrent(m_Window, m_Context);
    glDeleteProgram(m_Lit);
    glDeleteProgram(m_Textured);
    glDeleteProgram(m_Plain);
    glDeleteTextures(1, &m_Texture);
    SDL_GL_MakeCurrent(previousWindow, previous);
    SDL_GL_DeleteContext(m_Context);
  }
  if (m_Window) SDL_DestroyWindow(m_Window);
}

void RawBaseline::MakeCurrent() { SDL_GL_MakeCurrent(m_Window, m_Context); }

void RawBaseline::BeginFrame() {
  // Depth writes must be on before the clear: glClear leaves depth alone under a false depth mask,
  // which the quads and fill leave set.
  glDepthMask(GL_TRUE);
  glClearColor(0, 0, 0, 1);
  glClearDepth(1.0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void RawBaseline::DrawStrip(const std::vector<LitVertex>& vertices, const std::vector<std::uint16_t>& indices) {
  // Recording the program in m_Current lets DrawQuad switch programs only when needed.
  glUseProgram(m_Current = m_Lit);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  const GLsizei stride = sizeof(LitVertex);
  glVertexAttribPointer(kPosition, 3, GL_FLOAT, GL_FALSE, stride, &vertices[0].x);
  glVertexAttribPointer(kNormal, 3, GL_FLOAT, GL_FALSE, stride, &vertices[0].nx);
  // Size GL_BGRA reads the four colour bytes in B, G, R, A order, the byte order of a D3DCOLOR in
  // memory.
  glVertexAttribPointer(kColor, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, &vertices[0].colour);
  glEnableVertexAttribArray(kPosition);
  glEnableVertexAttribArray(kNormal);
  glEnableVertexAttribArray(kColor);
  glDisableVertexAttribArray(kTexCoord);
  // Client-side arrays and 16-bit indices; the range tells GL the lowest and highest index used.
  glDrawRangeElements(GL_TRIANGLE_STRIP, 0, static_cast<GLuint>(vertices.size() - 1),
                      static_cast<GLsizei>(indices.size()), GL_UNSIGNED_SHORT, indices.data());
}

void RawBaseline::DrawQuad(const ScreenVertex (&v)[4], bool textured) {
  GLuint program = textured ? m_Textured : m_Plain;
  // A program switch happens only when the kind of quad changes; alternating quads switch each
  // time.
  if (m_Current != program) glUseProgram(m_Current = program);
  // The texture is bound or unbound on every quad, as the device case sets it per quad.
  glBindTexture(GL_TEXTURE_2D, textured ? m_Texture : 0);
  glEnable(GL_BLEND);
  // Textured quads blend by their alpha; untextured ones are added.
  if (textured) glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  else glBlendFunc(GL_ONE, GL_ONE);
  glDepthMask(GL_FALSE);
  const GLsizei stride = sizeof(ScreenVertex);
  glVertexAttribPointer(kPosition, 4, GL_FLOAT, GL_FALSE, stride, &v[0].x);
  glVertexAttribPointer(kColor, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, &v[0].colour);
  glEnableVertexAttribArray(kPosition);
  glEnableVertexAttribArray(kColor);
  glDisableVertexAttribArray(kNormal);
  // The texture-coordinate array feeds only the textured program.
  if (textured) {
    glVertexAttribPointer(kTexCoord, 2, GL_FLOAT, GL_FALSE, stride, &v[0].u);
    glEnableVertexAttribArray(kTexCoord);
  } else {
    glDisableVertexAttribArray(kTexCoord);
  }
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

// Sets once the state all fill quads share. DrawFill only points the attributes at its vertices,
// so this call must come first.
void RawBaseline::SetFillState() {
  glUseProgram(m_Current = m_Textured);
  glBindTexture(GL_TEXTURE_2D, m_Texture);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  glEnableVertexAttribArray(kPosition);
  glEnableVertexAttribArray(kColor);
  glEnableVertexAttribArray(kTexCoord);
  glDisableVertexAttribArray(kNormal);
}

void RawBaseline::DrawFill(const ScreenVertex (&v)[4]) {
  const GLsizei stride = sizeof(ScreenVertex);
  glVertexAttribPointer(kPosition, 4, GL_FLOAT, GL_FALSE, stride, &v[0].x);
  glVertexAttribPointer(kColor, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, &v[0].colour);
  glVertexAttribPointer(kTexCoord, 2, GL_FLOAT, GL_FALSE, stride, &v[0].u);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

void RawBaseline::EndFrame() { SDL_GL_SwapWindow(m_Window); }

}  // namespace bench
