#include "compat/d3dx9/mesh/animation_set.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace compat {

KeyframedAnimationSet::KeyframedAnimationSet(std::string name, double ticksPerSecond, std::vector<Track> tracks)
    : name_(std::move(name)), ticksPerSecond_(ticksPerSecond > 0 ? ticksPerSecond : 4800.0), tracks_(std::move(tracks)) {
  for (const Track& t : tracks_)
    for (const auto& k : t.keys)
      if (!k.keys.empty()) periodTicks_ = std::max(periodTicks_, static_cast<double>(k.keys.back().time));
}

HRESULT KeyframedAnimationSet::QueryInterface(REFIID, void** ppvObject) {
  if (ppvObject) *ppvObject = nullptr;
  return E_NOINTERFACE;
}

ULONG KeyframedAnimationSet::Release() {
  ULONG r = --refs_;
  if (r == 0) delete this;
  return r;
}

double KeyframedAnimationSet::GetPeriodicPosition(double position) {
  const double period = GetPeriod();
  if (!(period > 0) || !std::isfinite(position)) return 0.0;
  double p = std::fmod(position, period);
  if (p < 0) p += period;
  return p;
}

HRESULT KeyframedAnimationSet::GetAnimationNameByIndex(UINT index, LPCSTR* ppName) {
  if (!ppName || index >= tracks_.size()) return D3DERR_INVALIDCALL;
  *ppName = tracks_[index].frameName.c_str();
  return D3D_OK;
}

HRESULT KeyframedAnimationSet::GetAnimationIndexByName(LPCSTR pName, UINT* pIndex) {
  if (!pName || !pIndex) return D3DERR_INVALIDCALL;
  for (UINT i = 0; i < tracks_.size(); ++i)
    if (tracks_[i].frameName == pName) {
      *pIndex = i;
      return D3D_OK;
    }
  return D3DERR_NOTFOUND;
}

anim::Pose KeyframedAnimationSet::Sample(UINT animation, double position) const {
  const Track& t = tracks_[animation];
  anim::Pose pose = t.restPose;
  double p = const_cast<KeyframedAnimationSet*>(this)->GetPeriodicPosition(position);
  const double ticks = p * ticksPerSecond_;
  for (const auto& k : t.keys) anim::SampleKeys(k, ticks, pose);
  return pose;
}

HRESULT KeyframedAnimationSet::GetSRT(double periodicPosition, UINT animation, D3DXVECTOR3* pScale,
                                      D3DXQUATERNION* pRotation, D3DXVECTOR3* pTranslation) {
  if (animation >= tracks_.size()) return D3DERR_INVALIDCALL;
  anim::Pose pose = Sample(animation, periodicPosition);
  if (pose.isMatrix) pose = anim::DecomposeMatrix(pose.matrix);
  if (pScale) *pScale = D3DXVECTOR3(pose.scale[0], pose.scale[1], pose.scale[2]);
  if (pRotation) *pRotation = D3DXQUATERNION(pose.rotation.x, pose.rotation.y, pose.rotation.z, pose.rotation.w);
  if (pTranslation) *pTranslation = D3DXVECTOR3(pose.translation[0], pose.translation[1], pose.translation[2]);
  return D3D_OK;
}

}  // namespace compat
