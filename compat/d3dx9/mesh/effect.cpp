/*
 * Creates effects from this layer's text format. The text is parsed into parameters and techniques
 * of passes, and the limits and macro-expanded size of every shader are checked before any GL
 * work. Each pass compiles into a GL program made of a fixed preamble, one uniform per parameter
 * and the pass's body. Pass makes the effect the thread's active pass, through which mesh draws
 * arrive at DrawTriangles. Each draw first issues a zero-area triangle so the device applies its
 * state and vertex bindings, then swaps in the pass's program, uploads parameters, draws and
 * restores the device's program. With a current context, creation compiles and warms every pass;
 * otherwise compilation waits for the first draw.
 */
#include <SDL.h>
#include <epoxy/gl.h>

#include <atomic>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "compat/crt/paths.h"
#include "compat/crt/small_file.h"
#include "compat/win32/com_object.h"
#include "compat/d3d9/fvf.h"
#include "compat/d3d9/gl_device.h"
#include "compat/d3d9/gl_program.h"
#include "compat/d3d9/texture.h"
#include "compat/d3dx9/mesh/d3dx9_effect.h"
#include "compat/d3dx9/d3dx9_tex.h"
#include "compat/d3dx9/mesh/effect_pass.h"
#include "compat/d3dx9/mesh/effect_preprocessor.h"

namespace compat {

namespace {

// Per thread: a pass applied on one thread is not seen by draws on another.
thread_local EffectPass* g_ActivePass = nullptr;

}  // namespace

EffectPass* ActiveEffectPass() { return g_ActivePass; }
void SetActiveEffectPass(EffectPass* pass) { g_ActivePass = pass; }

namespace {

// ToDeviceClip negates y, shifts x and y by uDeviceOffset scaled by w (so the shift is constant in
// screen space), and maps depth 0..w onto -w..w. For example, z = 0 becomes -w, and z = w stays w.
const char* const kVertexPreamble = R"(#version 130
in vec4 aPosition;
in vec3 aNormal;
in vec4 aColor;
in vec2 aTexCoord;
uniform vec2 uDeviceOffset;
vec4 ToDeviceClip(vec4 clip) {
  clip.y = -clip.y;
  clip.xy += uDeviceOffset * clip.w;
  clip.z = 2.0 * clip.z - clip.w;
  return clip;
}
)";

const char* const kFragmentPreamble = R"(#version 130
out vec4 fragColor;
)";

// The matrix is set to identity when declared, so a matrix never set uploads as identity. The
// texture is referenced while held.
struct Parameter {
  std::string name;
  bool isTexture = false;
  D3DXMATRIX matrix;
  IDirect3DBaseTexture9* texture = nullptr;
};

// program stays 0 until compiled, and failed stops a broken pass from being compiled again.
// locations follows the order of the effect's parameters, with -1 where the program has no such
// uniform.
struct PassDef {
  std::string name;
  std::string vertex, fragment;
  int line = 0;
  GLuint program = 0;
  bool failed = false;
  GLint offset = -1;
  std::vector<GLint> locations;  // per parameter
};

struct Technique {
  std::string name;
  std::vector<PassDef> passes;
};

// An effect file is a few kilobytes of shader text; each parameter becomes a uniform of every
// program, and no program holds more than a few hundred matrices. Each pass is a program that is
// compiled, and warmed under every state of the device's table, when the effect is made.
constexpr std::uint64_t kMaxEffectFileBytes = 1u << 20;
constexpr std::size_t kMaxParameters = 256;
constexpr std::size_t kMaxPasses = 32;
constexpr std::size_t kMaxNameLength = 255;

// For example, "parameter matrix g_m" yields "uniform mat4 g_m;". The same text is prepended both
// when measuring and when compiling, so the two see identical shaders.
std::string Declarations(const std::vector<Parameter>& params) {
  std::string s;
  for (const Parameter& p : params) s += (p.isTexture ? "uniform sampler2D " : "uniform mat4 ") + p.name + ";\n";
  return s;
}

// Reads the format described in d3dx9_effect.h; false with a message on the first error.
bool ParseEffect(const std::string& text, std::vector<Parameter>& params, std::vector<Technique>& techniques,
                 std::string* error, int* errorLine) {
  std::istringstream in(text);
  std::string line;
  int number = 0;
  // While block points at a pass's shader string, every line goes into it verbatim, comments
  // included, until a line whose first word is "}}".
  std::string* block = nullptr;
  int blockLine = 0;
  std::size_t passes = 0;
  auto fail = [&](const std::string& what) {
    *error = what;
    *errorLine = number;
    return false;
  };
  while (std::getline(in, line)) {
    ++number;
    // Drops the CR of CRLF files, so "}}" and directives still match.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    std::string first;
    words >> first;
    if (block) {
      // Anything after "}}" on the closing line is ignored.
      if (first == "}}") {
        block = nullptr;
      } else {
        *block += line;
        *block += '\n';
      }
      continue;
    }
    // Comment lines are recognised only here, outside blocks.
    if (first.empty() || first[0] == '#' || first.rfind("//", 0) == 0) continue;
    if (first == "parameter") {
      std::string kind, name, extra;
      words >> kind >> name;
      if (kind != "matrix" && kind != "texture") return fail("parameter kind must be matrix or texture");
      // A successful read of a further word means the line has more than one name.
      if (name.empty() || (words >> extra)) return fail("parameter needs one name");
      if (name.size() > kMaxNameLength)
        return fail("parameter name longer than " + std::to_string(kMaxNameLength) + " characters");
      if (!techniques.empty()) return fail("parameters must come before the techniques");
      // Checked before adding, so the 257th parameter is the one rejected.
      if (params.size() == kMaxParameters) return fail("more than " + std::to_string(kMaxParameters) + " parameters");
      for (const Parameter& p : params)
        if (p.name == name) return fail("parameter " + name + " declared twice");
      Parameter p;
      p.name = name;
      p.isTexture = kind == "texture";
      D3DXMatrixIdentity(&p.matrix);
      params.push_back(p);
    } else if (first == "technique") {
      std::string name;
      words >> name;
      if (name.empty()) return fail("technique needs a name");
      techniques.push_back(Technique{name, {}});
    } else if (first == "pass") {
      if (techniques.empty()) return fail("pass outside a technique");
      // The count spans all techniques, so the 33rd pass in the file fails even when spread over
      // several techniques.
      if (++passes > kMaxPasses) return fail("more than " + std::to_string(kMaxPasses) + " passes");
      PassDef p;
      // The pass name may be empty; passes are addressed by index.
      words >> p.name;
      p.line = number;
      techniques.back().passes.push_back(p);
    } else if (first == "vertex" || first == "fragment") {
      std::string open;
      words >> open;
      if (open != "{{") return fail("expected {{ after " + first);
      // A block always belongs to the last pass of the last technique.
      if (techniques.empty() || techniques.back().passes.empty()) return fail(first + " block outside a pass");
      PassDef& p = techniques.back().passes.back();
      block = first == "vertex" ? &p.vertex : &p.fragment;
      if (!block->empty()) return fail("second " + first + " block in one pass");
      blockLine = number;
    } else {
      return fail("unknown directive '" + first + "'");
    }
  }
  if (block) {
    // An unclosed block is reported at the line that opened it, not at the end of the file.
    number = blockLine;
    return fail("shader block not closed with }}");
  }
  if (techniques.empty()) return fail("no technique");
  for (const Technique& t : techniques) {
    if (t.passes.empty()) return fail("technique " + t.name + " has no pass");
    for (const PassDef& p : t.passes)
      if (p.vertex.empty() || p.fragment.empty()) {
        number = p.line;
        return fail("pass needs a vertex and a fragment block");
      }
  }
  // The shaders' text as the compiler will see it, macros expanded, measured before it gets there.
  const std::string decl = Declarations(params);
  // One budget is shared by every shader, so the token and byte limits apply to the whole effect.
  ExpansionBudget budget;
  std::string why;
  for (const Technique& t : techniques)
    for (const PassDef& p : t.passes)
      for (const std::string* shader : {&p.vertex, &p.fragment})
        if (!MeasureShaderExpansion((shader == &p.vertex ? kVertexPreamble : kFragmentPreamble) + decl + *shader,
                                    &budget, &why)) {
          // Expansion failures are reported at the pass's line.
          number = p.line;
          return fail(std::string(shader == &p.vertex ? "vertex" : "fragment") + " block: " + why);
        }
  return true;
}

// Serves both as the COM effect and as the EffectPass that mesh drawing calls while one of its
// passes is applied.
class Effect final : public compat::ComObject<ID3DXEffect>, public EffectPass {
 public:
  Effect(IDirect3DDevice9* device, std::string file, std::vector<Parameter> params, std::vector<Technique> techniques)
      : device_(device), file_(std::move(file)), params_(std::move(params)), techniques_(std::move(techniques)) {
    // The effect holds a device reference until its destructor.
    device_->AddRef();
  }

  // Compiles every pass; false with the messages when one fails. Needs a current context.
  bool CompileAll(std::string* log) {
    // Keeps going after a failure, so the log collects every failing pass.
    bool ok = true;
    for (Technique& t : techniques_)
      for (PassDef& p : t.passes)
        if (!Compile(p, log)) ok = false;
    return ok;
  }


  D3DXHANDLE GetTechniqueByName(LPCSTR name) override {
    Technique* t = FindTechnique(name);
    return t ? t->name.c_str() : nullptr;
  }
  D3DXHANDLE GetParameterByName(D3DXHANDLE parent, LPCSTR name) override {
    // Only top-level parameters exist: any parent handle gives NULL.
    if (parent || !name) return nullptr;
    Parameter* p = FindParameter(name);
    return p ? p->name.c_str() : nullptr;
  }
  HRESULT SetTechnique(D3DXHANDLE handle) override {
    Technique* t = FindTechnique(handle);
    if (!t) return D3DERR_INVALIDCALL;
    current_ = t;
    return D3D_OK;
  }
  // Handles are the c_str pointers of stored names. The Find functions accept either that pointer
  // or an equal string, so plain names work as handles too.
  D3DXHANDLE GetCurrentTechnique() override { return Current()->name.c_str(); }
  HRESULT SetMatrix(D3DXHANDLE handle, const D3DXMATRIX* m) override {
    Parameter* p = FindParameter(handle);
    if (!p || p->isTexture || !m) return D3DERR_INVALIDCALL;
    p->matrix = *m;
    return D3D_OK;
  }
  HRESULT GetMatrix(D3DXHANDLE handle, D3DXMATRIX* m) override {
    Parameter* p = FindParameter(handle);
    if (!p || p->isTexture || !m) return D3DERR_INVALIDCALL;
    *m = p->matrix;
    return D3D_OK;
  }
  HRESULT SetTexture(D3DXHANDLE handle, IDirect3DBaseTexture9* texture) override {
    Parameter* p = FindParameter(handle);
    if (!p || !p->isTexture) return D3DERR_INVALIDCALL;
    // AddRef comes before Release, so setting the texture already held does not free it.
    if (texture) texture->AddRef();
    if (p->texture) p->texture->Release();
    p->texture = texture;
    return D3D_OK;
  }
  HRESULT Begin(UINT* passes, DWORD) override {
    // A second Begin without End fails.
    if (begun_) return D3DERR_INVALIDCALL;
    begun_ = true;
    if (passes) *passes = static_cast<UINT>(Current()->passes.size());
    return D3D_OK;
  }
  HRESULT Pass(UINT index) override {
    // Begin must come first. The selected pass stays in pass_ and the effect becomes this thread's
    // active pass, replacing any other.
    if (!begun_ || index >= Current()->passes.size()) return D3DERR_INVALIDCALL;
    pass_ = &Current()->passes[index];
    SetActiveEffectPass(this);
    return D3D_OK;
  }
  HRESULT BeginPass(UINT index) override { return Pass(index); }
  // Nothing is deferred, since parameters are read at each draw.
  HRESULT CommitChanges() override { return begun_ ? D3D_OK : D3DERR_INVALIDCALL; }
  HRESULT EndPass() override {
    if (!pass_) return D3DERR_INVALIDCALL;
    Deactivate();
    return D3D_OK;
  }
  HRESULT End() override {
    if (!begun_) return D3DERR_INVALIDCALL;
    Deactivate();
    begun_ = false;
    return D3D_OK;
  }

  HRESULT DrawTriangles(IDirect3DDevice9* device, const meshdata::MeshData& mesh, const DWORD* indices, UINT faces,
                        UINT minVertex, UINT numVertices) override {
    // Only reached while this effect is the active pass, which Pass sets together with pass_ and
    // Deactivate clears together.
    ++draws_;
    return DrawWithPass(*pass_, device, mesh, indices, faces, minVertex, numVertices);
  }

  // Draws each pass once, covering no pixel, under every pipeline state that the device's state
  // table lists for effect passes, with a texture of the kind the passes read (a render target
  // of the back buffer's format) in every texture parameter: llvmpipe compiles the passes' code
  // for those states now, when the effect is made, and not in a frame that draws through them.
  void WarmPasses() {
    // Only GL devices with a readable back buffer are warmed; any other device returns without
    // warming.
    auto* gl = dynamic_cast<GlDevice9*>(device_);
    IDirect3DSurface9* back = nullptr;
    if (!gl || FAILED(device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back))) return;
    D3DSURFACE_DESC desc{};
    back->GetDesc(&desc);
    back->Release();
    IDirect3DTexture9* scratch = nullptr;
    // An 8×8 render target in the back buffer's format gives the passes a texture of the kind they
    // sample.
    if (FAILED(device_->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, desc.Format, D3DPOOL_DEFAULT, &scratch,
                                      nullptr)))
      return;
    for (Parameter& p : params_)
      if (p.isTexture) SetTexture(p.name.c_str(), scratch);
    // The callback runs once per state in the device's table, with that state's FVF. Each pass
    // draws one face whose indices are all 0, which covers no pixel.
    gl->WarmEffectStates([&](DWORD fvf) {
      meshdata::MeshData mesh;
      mesh.fvf = fvf;
      mesh.stride = DescribeFvf(fvf).stride;
      mesh.vertices.assign(3 * mesh.stride, 0);
      const DWORD nothing[3] = {0, 0, 0};
      for (Technique& t : techniques_)
        for (PassDef& pass : t.passes) DrawWithPass(pass, device_, mesh, nothing, 1, 0, 1);
    });
    // Unsetting drops the effect's references to the scratch texture before its own reference is
    // released.
    for (Parameter& p : params_)
      if (p.isTexture) SetTexture(p.name.c_str(), nullptr);
    scratch->Release();
  }

  int DrawCount() const { return draws_; }

 private:
  HRESULT DrawWithPass(PassDef& pass, IDirect3DDevice9* device, const meshdata::MeshData& mesh, const DWORD* indices,
                       UINT faces, UINT minVertex, UINT numVertices) {
    // The FVF is set first so the device's draw binds the mesh's layout.
    HRESULT hr = device->SetFVF(mesh.fvf);
    if (FAILED(hr)) return hr;
    // The device receives the whole range with 32-bit indices and its own shading, not the pass's.
    if (!SDL_GL_GetCurrentContext()) {
      // No OpenGL here (a device that records instead of drawing): the device draws it.
      return device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, minVertex, numVertices, faces, indices,
                                            D3DFMT_INDEX32, mesh.vertices.data(), mesh.stride);
    }
    // A triangle that covers no pixel makes the device apply its state and bind the mesh's
    // vertices to its attribute locations; the pass's program then draws with them.
    const DWORD nothing[3] = {minVertex, minVertex, minVertex};
    hr = device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, minVertex, 1, 1, nothing, D3DFMT_INDEX32,
                                        mesh.vertices.data(), mesh.stride);
    if (FAILED(hr)) return hr;
    if (auto* gl = dynamic_cast<GlDevice9*>(device)) gl->NoteEffectDraw();
    std::string log;
    // Compilation happens here on first use. A pass that failed once returns E_FAIL on every draw,
    // and its log is dropped.
    if (!Compile(pass, &log)) return E_FAIL;
    // The device program's uOffset, when it exists, is passed on as uDeviceOffset; otherwise the
    // offset is (0, 0).
    GLint deviceProgram = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &deviceProgram);
    GLfloat offset[2] = {0, 0};
    GLint offsetAt = glGetUniformLocation(static_cast<GLuint>(deviceProgram), "uOffset");
    if (deviceProgram && offsetAt >= 0) glGetUniformfv(static_cast<GLuint>(deviceProgram), offsetAt, offset);

    glUseProgram(pass.program);
    glUniform2f(pass.offset, offset[0], offset[1]);
    // Unit 0 is left to the device. Texture parameters take units 1, 2, … in declaration order, so
    // two textures use units 1 and 2.
    int unit = 1;
    for (std::size_t i = 0; i < params_.size(); ++i) {
      const Parameter& p = params_[i];
      const GLint at = pass.locations[i];
      if (!p.isTexture) {
        // No transpose: the row-major D3DXMATRIX read as column-major makes M * v in GLSL equal
        // the row vector v × M.
        if (at >= 0) glUniformMatrix4fv(at, 1, GL_FALSE, &p.matrix._11);
        continue;
      }
      glActiveTexture(GL_TEXTURE0 + unit);
      auto* texture = dynamic_cast<GlTexture9*>(p.texture);
      // A NULL texture, or one that is not a GL texture, binds 0.
      glBindTexture(GL_TEXTURE_2D, texture ? texture->GlName() : 0);
      glBindSampler(static_cast<GLuint>(unit), Sampler());
      if (at >= 0) glUniform1i(at, unit);
      ++unit;
    }
    glActiveTexture(GL_TEXTURE0);
    glDrawRangeElements(GL_TRIANGLES, minVertex, minVertex + numVertices - 1, static_cast<GLsizei>(faces * 3),
                        GL_UNSIGNED_INT, indices);
    // The units used are unbound afterwards, so the device's texture state is left as it was.
    for (int u = 1; u < unit; ++u) {
      glActiveTexture(GL_TEXTURE0 + u);
      glBindTexture(GL_TEXTURE_2D, 0);
      glBindSampler(static_cast<GLuint>(u), 0);
    }
    glActiveTexture(GL_TEXTURE0);
    // The device's program is restored for the device's next draw.
    glUseProgram(static_cast<GLuint>(deviceProgram));
    return D3D_OK;
  }

  ~Effect() override {
    Deactivate();
    for (Parameter& p : params_)
      if (p.texture) p.texture->Release();
    // GL objects can be deleted only while a context is current; without one they are left alone.
    if (SDL_GL_GetCurrentContext()) {
      for (Technique& t : techniques_)
        for (PassDef& p : t.passes)
          if (p.program) glDeleteProgram(p.program);
      if (sampler_) glDeleteSamplers(1, &sampler_);
    }
    device_->Release();
  }

  void Deactivate() {
    if (ActiveEffectPass() == this) SetActiveEffectPass(nullptr);
    pass_ = nullptr;
  }

  // ParseEffect rejects files without techniques, so front() always exists.
  Technique* Current() { return current_ ? current_ : &techniques_.front(); }

  Technique* FindTechnique(D3DXHANDLE handle) {
    if (!handle) return nullptr;
    for (Technique& t : techniques_)
      if (t.name.c_str() == handle || t.name == handle) return &t;
    return nullptr;
  }
  Parameter* FindParameter(D3DXHANDLE handle) {
    if (!handle) return nullptr;
    for (Parameter& p : params_)
      if (p.name.c_str() == handle || p.name == handle) return &p;
    return nullptr;
  }

  // Created on first use, and shared by every texture unit: linear filtering, clamped at the
  // edges.
  GLuint Sampler() {
    if (!sampler_) {
      glGenSamplers(1, &sampler_);
      glSamplerParameteri(sampler_, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glSamplerParameteri(sampler_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glSamplerParameteri(sampler_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glSamplerParameteri(sampler_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    return sampler_;
  }

  bool Compile(PassDef& p, std::string* log) {
    if (p.program) return true;
    if (p.failed) return false;
    const std::string where = file_ + "(" + std::to_string(p.line) + "): ";
    std::string errors;
    const std::string decl = Declarations(params_);
    GLuint program = BuildProgram(kVertexPreamble + decl + p.vertex, kFragmentPreamble + decl + p.fragment, &errors);
    if (!program) {
      p.failed = true;
      *log += where + errors + "\n";
      return false;
    }
    p.program = program;
    // Each location is -1 when the program does not use that uniform, and uploads skip those.
    p.offset = glGetUniformLocation(program, "uDeviceOffset");
    p.locations.clear();
    for (const Parameter& param : params_) p.locations.push_back(glGetUniformLocation(program, param.name.c_str()));
    return true;
  }

  IDirect3DDevice9* device_;
  std::string file_;
  std::vector<Parameter> params_;
  std::vector<Technique> techniques_;
  Technique* current_ = nullptr;
  PassDef* pass_ = nullptr;
  bool begun_ = false;
  GLuint sampler_ = 0;
  int draws_ = 0;
};

// The text is copied with its terminating NUL, so the buffer reads as a C string.
HRESULT ReportError(const std::string& text, ID3DXBuffer** errors) {
  if (errors) {
    D3DXCreateBuffer(static_cast<DWORD>(text.size() + 1), errors);
    std::memcpy((*errors)->GetBufferPointer(), text.c_str(), text.size() + 1);
  }
  return D3DXERR_INVALIDDATA;
}

}  // namespace

}  // namespace compat

HRESULT D3DXCreateEffectFromFileA(IDirect3DDevice9* pDevice, LPCSTR pSrcFile, const D3DXMACRO*, ID3DXInclude*, DWORD,
                                  ID3DXEffectPool*, ID3DXEffect** ppEffect, ID3DXBuffer** ppCompilationErrors) {
  // The output pointers are cleared first, so every failure leaves them NULL.
  if (ppCompilationErrors) *ppCompilationErrors = nullptr;
  if (!ppEffect) return D3DERR_INVALIDCALL;
  *ppEffect = nullptr;
  if (!pDevice || !pSrcFile) return D3DERR_INVALIDCALL;
  std::string text;
  if (!compat::ReadSmallFile(compat::ResolveReadPath(pSrcFile), compat::kMaxEffectFileBytes, &text))
    return compat::ReportError(std::string(pSrcFile) + ": cannot read the file, or it is larger than " +
                                   std::to_string(compat::kMaxEffectFileBytes) + " bytes",
                               ppCompilationErrors);
  std::vector<compat::Parameter> params;
  std::vector<compat::Technique> techniques;
  std::string error;
  int line = 0;
  if (!compat::ParseEffect(text, params, techniques, &error, &line))
    return compat::ReportError(std::string(pSrcFile) + "(" + std::to_string(line) + "): " + error, ppCompilationErrors);
  // The effect takes the file name as given, for its error messages.
  auto* effect = new compat::Effect(pDevice, pSrcFile, std::move(params), std::move(techniques));
  // Without a context, compile errors later show only as E_FAIL from the draw, not in the error
  // buffer.
  if (SDL_GL_GetCurrentContext()) {
    std::string log;
    if (!effect->CompileAll(&log)) {
      // Drops the creation reference, freeing the half-built effect before the error is returned.
      effect->Release();
      return compat::ReportError(log, ppCompilationErrors);
    }
    effect->WarmPasses();
  }
  *ppEffect = effect;
  return D3D_OK;
}
