/*
 * Builds an animation set from per-frame tracks. At construction it turns matrix keys into scale,
 * rotation and position keys, indexes the tracks by frame name and takes the period from the
 * latest key time. Sample wraps a position in seconds into that period, turns it into ticks and
 * lays each key list of the track over the track's rest pose. GetSRT returns the resulting pose in
 * parts and splits it first when it is still a matrix.
 */
#include "compat/d3dx9/mesh/animation_set.h"
#include "compat/win32/com_object.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace compat {

// A tick rate that is not above 0 (including NaN, for which the comparison is false) becomes 4800
// ticks per second.
KeyframedAnimationSet::KeyframedAnimationSet(std::string name, double ticksPerSecond, std::vector<Track> tracks)
    : name_(std::move(name)), ticksPerSecond_(ticksPerSecond > 0 ? ticksPerSecond : 4800.0), tracks_(std::move(tracks)) {
  // Matrix keys become scale, rotation and position keys, so that turns between keys are
  // interpolated as turns (an element-wise mix of two rotation matrices shrinks the model).
  for (Track& t : tracks_) {
    std::vector<xfile::AnimationKeys> keys;
    for (xfile::AnimationKeys& k : t.keys) {
      if (k.type != xfile::KeyType::Matrix) {
        keys.push_back(std::move(k));
        continue;
      }
      xfile::AnimationKeys rotation, scale, position;
      rotation.type = xfile::KeyType::Rotation;
      scale.type = xfile::KeyType::Scale;
      position.type = xfile::KeyType::Position;
      for (const xfile::Key& key : k.keys) {
        xfile::Mat4 m{};
        // Each matrix key must carry at least 16 values; only the first 16 are read, in the row
        // order of Mat4.
        std::copy(key.values.begin(), key.values.begin() + 16, m.begin());
        const anim::Pose p = anim::DecomposeMatrix(m);
        // Stored w first, the order the file's rotation keys use, so SampleKeys reads these like
        // any loaded rotation key.
        rotation.keys.push_back(xfile::Key{key.time, {p.rotation.w, p.rotation.x, p.rotation.y, p.rotation.z}});
        scale.keys.push_back(xfile::Key{key.time, {p.scale[0], p.scale[1], p.scale[2]}});
        position.keys.push_back(xfile::Key{key.time, {p.translation[0], p.translation[1], p.translation[2]}});
      }
      // Each list writes only its own part of the pose, so one matrix list becomes three
      // independent lists at the same times.
      keys.push_back(std::move(scale));
      keys.push_back(std::move(rotation));
      keys.push_back(std::move(position));
    }
    t.keys = std::move(keys);
  }
  // The controller looks every animated frame up by name on each advance.
  for (UINT i = 0; i < tracks_.size(); ++i) indexByName_.emplace(tracks_[i].frameName, i);  // first wins
  // The period is the largest last key time over all non-empty lists, which assumes keys are
  // sorted by time. With no keys at all it stays 0, and GetPeriod then returns 0.
  for (const Track& t : tracks_)
    for (const auto& k : t.keys)
      if (!k.keys.empty()) periodTicks_ = std::max(periodTicks_, static_cast<double>(k.keys.back().time));
}

double KeyframedAnimationSet::GetPeriodicPosition(double position) {
  const double period = GetPeriod();
  // A zero, negative or NaN period, or an infinite or NaN position, maps to 0.
  if (!(period > 0) || !std::isfinite(position)) return 0.0;
  // fmod keeps the sign of the position. With a period of 2 s, a position of -0.5 gives -0.5, and
  // adding the period gives 1.5.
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
  auto it = indexByName_.find(pName);
  if (it == indexByName_.end()) return D3DERR_NOTFOUND;
  *pIndex = it->second;
  return D3D_OK;
}

anim::Pose KeyframedAnimationSet::Sample(UINT animation, double position) const {
  // The index is not checked here; callers must pass one below GetNumAnimations, as GetSRT does.
  const Track& t = tracks_[animation];
  anim::Pose pose = t.restPose;
  // GetPeriodicPosition is a non-const override but changes no state, so casting away const is
  // harmless here.
  double p = const_cast<KeyframedAnimationSet*>(this)->GetPeriodicPosition(position);
  // For example, 0.5 s at 4800 ticks per second samples at tick 2400.
  const double ticks = p * ticksPerSecond_;
  for (const auto& k : t.keys) anim::SampleKeys(k, ticks, pose);
  return pose;
}

HRESULT KeyframedAnimationSet::GetSRT(double periodicPosition, UINT animation, D3DXVECTOR3* pScale,
                                      D3DXQUATERNION* pRotation, D3DXVECTOR3* pTranslation) {
  if (animation >= tracks_.size()) return D3DERR_INVALIDCALL;
  // Sample wraps again, which leaves a position already inside the period unchanged.
  anim::Pose pose = Sample(animation, periodicPosition);
  if (pose.isMatrix) pose = anim::DecomposeMatrix(pose.matrix);
  if (pScale) *pScale = D3DXVECTOR3(pose.scale[0], pose.scale[1], pose.scale[2]);
  // D3DXQUATERNION takes x, y, z, w, whereas the keys store w first.
  if (pRotation) *pRotation = D3DXQUATERNION(pose.rotation.x, pose.rotation.y, pose.rotation.z, pose.rotation.w);
  if (pTranslation) *pTranslation = D3DXVECTOR3(pose.translation[0], pose.translation[1], pose.translation[2]);
  return D3D_OK;
}

}  // namespace compat
