// Packing of the pipeline state into 64 bits:
//   0-1 position (1 xyz, 2 xyzrhw), 2 normal, 3 diffuse, 4 specular, 5 one texture set,
//   6-7 its size bits; 8 blend, 9-13 source, 14-18 destination, 19-21 operation; 22 depth test,
//   23-25 function - 1, 26 depth write; 27 stencil, 28-39 function, fail, depth-fail and pass
//   operations - 1, three bits each; 40-43 colour mask; 44-45 fill mode; 46 sampled, 47 opaque
//   texture, 48 one-level texture, 49-54 minification, magnification and mip filters,
//   55-60 addressing u and v - 1; 61-62 depth format.
#include "compat/d3d9/pipeline_key.h"

namespace compat {
namespace {

// Fields are ORed into a 64-bit word. Put never clears bits, so each field must be written once
// into a range that is still zero.
class Bits {
 public:
  explicit Bits(std::uint64_t v = 0) : m_Value(v) {}
  // False when the value needs more than `width` bits.
  bool Put(int at, int width, DWORD value) {
    // Refuses values that need more than `width` bits. Example: width 3 takes 0 to 7, so 8 makes
    // Put return false.
    if (value >= (1u << width)) return false;
    m_Value |= static_cast<std::uint64_t>(value) << at;
    return true;
  }
  // Shifts the field down and masks its low `width` bits.
  DWORD Get(int at, int width) const { return static_cast<DWORD>(m_Value >> at & ((1u << width) - 1)); }
  std::uint64_t Value() const { return m_Value; }

 private:
  std::uint64_t m_Value;
};

// A D3D value counted from 1 in `width` bits, or 0 while its switch is off.
bool PutFromOne(Bits& b, int at, int width, bool on, DWORD value) {
  // While the switch is off only 0 is accepted, and nothing is written, so those bits stay zero.
  // With the switch on, 0 is refused, and a 3-bit field holds 1 to 8; for example 4 is stored as
  // 3.
  if (!on) return value == 0;
  return value >= 1 && b.Put(at, width, value - 1);
}

// The inverse of PutFromOne: stored 3 reads back as 4. With the switch off it reads 0, which
// matches the packing only when those bits are zero.
DWORD GetFromOne(const Bits& b, int at, int width, bool on) { return on ? b.Get(at, width) + 1 : 0; }

constexpr DWORD kFvfKept = D3DFVF_POSITION_MASK | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_SPECULAR |
                           D3DFVF_TEXCOUNT_MASK | 0x30000;  // the first set's size bits

}  // namespace

bool PackPipelineKey(const PipelineState& s, PipelineKey* key) {
  Bits b;
  const DWORD position = s.fvf & D3DFVF_POSITION_MASK;
  const DWORD sets = (s.fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
  // Any format bit outside kFvfKept, or more than one texture set, makes the state unpackable.
  // That leaves the size bits at 16-17 as belonging to the only set.
  if ((s.fvf & ~kFvfKept) || sets > 1) return false;
  // Only no position, xyz or xyzrhw pass; any other value under the position mask returns false.
  if (position != 0 && position != D3DFVF_XYZ && position != D3DFVF_XYZRHW) return false;
  // 1 stands for xyz, 2 for xyzrhw and 0 for none. Pattern 3 is never written.
  bool ok = b.Put(0, 2, position == D3DFVF_XYZ ? 1 : position == D3DFVF_XYZRHW ? 2 : 0);
  ok = ok && b.Put(2, 1, (s.fvf & D3DFVF_NORMAL) != 0) && b.Put(3, 1, (s.fvf & D3DFVF_DIFFUSE) != 0) &&
       b.Put(4, 1, (s.fvf & D3DFVF_SPECULAR) != 0) && b.Put(5, 1, sets) && b.Put(6, 2, s.fvf >> 16 & 3);
  // Unlike depth and stencil, the blend fields are not tied to the blend bit. They are packed as
  // given, so nonzero factors with blending off still give a key of their own.
  ok = ok && b.Put(8, 1, s.blend) && b.Put(9, 5, s.srcBlend) && b.Put(14, 5, s.destBlend) && b.Put(19, 3, s.blendOp);
  // The depth write bit is kept whether or not the depth test is on.
  ok = ok && b.Put(22, 1, s.depthTest) && PutFromOne(b, 23, 3, s.depthTest, s.depthFunc) && b.Put(26, 1, s.depthWrite);
  ok = ok && b.Put(27, 1, s.stencil) && PutFromOne(b, 28, 3, s.stencil, s.stencilFunc) &&
       PutFromOne(b, 31, 3, s.stencil, s.stencilFail) && PutFromOne(b, 34, 3, s.stencil, s.stencilZFail) &&
       PutFromOne(b, 37, 3, s.stencil, s.stencilPass);
  // A colour mask of 0 to 15 and a fill mode of 0 to 3 fit; larger values refuse the key.
  ok = ok && b.Put(40, 4, s.colorMask) && b.Put(44, 2, s.fillMode);
  ok = ok && b.Put(46, 1, s.sampled) && b.Put(47, 1, s.textureOpaque) && b.Put(48, 1, s.textureOneLevel) &&
       b.Put(49, 2, s.minFilter) && b.Put(51, 2, s.magFilter) && b.Put(53, 2, s.mipFilter) &&
       PutFromOne(b, 55, 3, s.sampled, s.addressU) && PutFromOne(b, 58, 3, s.sampled, s.addressV);
  // Bits 61-62 are the last used; bit 63 is always zero in a packed key.
  ok = ok && b.Put(61, 2, s.depthFormat);
  if (!ok) return false;
  *key = b.Value();
  return true;
}

// Rebuilds the state field by field, then packs it again and compares. Any key that
// PackPipelineKey could not have produced is refused: for example address bits set while bit 46
// (sampled) is 0, or bit 63 set.
bool UnpackPipelineKey(PipelineKey key, PipelineState* out) {
  const Bits b(key);
  PipelineState s;
  static constexpr DWORD kPositions[4] = {0, D3DFVF_XYZ, D3DFVF_XYZRHW, 0};
  // Pattern 3 is refused at once; kPositions[3] exists only so that the index stays in range.
  if (b.Get(0, 2) == 3) return false;
  // Only the kept format bits are rebuilt. The set count returns to its TEXCOUNT position and the
  // size bits to bits 16-17.
  s.fvf = kPositions[b.Get(0, 2)] | (b.Get(2, 1) ? D3DFVF_NORMAL : 0) | (b.Get(3, 1) ? D3DFVF_DIFFUSE : 0) |
          (b.Get(4, 1) ? D3DFVF_SPECULAR : 0) | (b.Get(5, 1) << D3DFVF_TEXCOUNT_SHIFT) | (b.Get(6, 2) << 16);
  s.blend = b.Get(8, 1);
  s.srcBlend = b.Get(9, 5);
  s.destBlend = b.Get(14, 5);
  s.blendOp = b.Get(19, 3);
  s.depthTest = b.Get(22, 1);
  s.depthFunc = GetFromOne(b, 23, 3, s.depthTest);
  s.depthWrite = b.Get(26, 1);
  s.stencil = b.Get(27, 1);
  s.stencilFunc = GetFromOne(b, 28, 3, s.stencil);
  s.stencilFail = GetFromOne(b, 31, 3, s.stencil);
  s.stencilZFail = GetFromOne(b, 34, 3, s.stencil);
  s.stencilPass = GetFromOne(b, 37, 3, s.stencil);
  s.colorMask = b.Get(40, 4);
  s.fillMode = b.Get(44, 2);
  s.sampled = b.Get(46, 1);
  s.textureOpaque = b.Get(47, 1);
  s.textureOneLevel = b.Get(48, 1);
  s.minFilter = b.Get(49, 2);
  s.magFilter = b.Get(51, 2);
  s.mipFilter = b.Get(53, 2);
  s.addressU = GetFromOne(b, 55, 3, s.sampled);
  s.addressV = GetFromOne(b, 58, 3, s.sampled);
  s.depthFormat = b.Get(61, 2);
  PipelineKey again = 0;
  if (!PackPipelineKey(s, &again) || again != key) return false;
  *out = s;
  return true;
}

// Builds a short text summary. It leaves out the vertex format, blend operation, stencil fail and
// depth-fail operations, and addressing.
std::string DescribePipeline(const PipelineState& s) {
  std::string d;
  if (s.blend) d += "blend " + std::to_string(s.srcBlend) + "," + std::to_string(s.destBlend);
  else d += "opaque";
  if (s.depthTest) d += std::string(" z") + (s.depthWrite ? "w" : "") + std::to_string(s.depthFunc);
  if (s.stencil) d += " stencil " + std::to_string(s.stencilFunc) + "/" + std::to_string(s.stencilPass);
  if (s.colorMask != 0xF) d += " mask " + std::to_string(s.colorMask);
  if (s.fillMode == D3DFILL_WIREFRAME) d += " wire";
  if (s.sampled) {
    d += s.textureOpaque ? " rgb" : " argb";
    if (s.textureOneLevel) d += " 1-level";
    d += " filter " + std::to_string(s.minFilter) + std::to_string(s.magFilter) + std::to_string(s.mipFilter);
  }
  // Indexed by depthFormat. 1 (D24S8) adds nothing, 0 is none, 2 is D16 and 3 another; the mask
  // keeps the index inside the table.
  static const char* const kDepth[] = {" no-depth", "", " d16", " depth?"};
  d += kDepth[s.depthFormat & 3];
  return d;
}

}  // namespace compat
