// The effect file's reader: any bytes give an effect or a failure code with a message. No
// OpenGL context here, so the passes' programs are not built.
#include <d3dx9.h>

#include <cstdint>

#include "compat/d3dx9_mesh/fake_device.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static FakeDevice device;
  const std::string path = fuzz::WriteScratch("effect.fx", data, size);
  ID3DXEffect* effect = nullptr;
  ID3DXBuffer* errors = nullptr;
  if (SUCCEEDED(D3DXCreateEffectFromFileA(&device, path.c_str(), nullptr, nullptr, 0, nullptr, &effect, &errors))) {
    UINT passes = 0;
    effect->SetTechnique(effect->GetCurrentTechnique());
    effect->Begin(&passes, 0);
    for (UINT p = 0; p < passes; ++p) {
      effect->BeginPass(p);
      effect->EndPass();
    }
    effect->End();
    effect->Release();
  }
  if (errors) errors->Release();
  return 0;
}
