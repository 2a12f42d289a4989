/*
 * Drives a skeleton or scene graph from keyframed animation sets. Callers register named output
 * matrices and animation sets, then assign sets to a fixed number of tracks. Each AdvanceTime call
 * moves every enabled track's position, samples each output from every track whose set animates
 * it, and writes the weighted blend straight into the registered matrix. Reference counting ties
 * sets to the controller: sets_ holds one reference per registered set, and each track holds one
 * more for the set it plays. Unregistering a set, reassigning a track and destruction each release
 * exactly the references they own.
 */
#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "compat/d3dx9/mesh/animation_set.h"
#include "compat/win32/com_object.h"

namespace {

using compat::KeyframedAnimationSet;
namespace anim = compat::anim;

class AnimationController final : public compat::ComObject<ID3DXAnimationController> {
 public:
  // tracks_ is sized here once. Every track starts with no set and the default description, and
  // GetMaxNumTracks reports this size.
  AnimationController(UINT maxOutputs, UINT maxSets, UINT maxTracks, UINT maxEvents)
      : maxOutputs_(maxOutputs), maxSets_(maxSets), maxEvents_(maxEvents), tracks_(maxTracks) {}


  UINT GetMaxNumAnimationOutputs() override { return maxOutputs_; }
  UINT GetMaxNumAnimationSets() override { return maxSets_; }
  UINT GetMaxNumTracks() override { return static_cast<UINT>(tracks_.size()); }
  UINT GetMaxNumEvents() override { return maxEvents_; }

  // Only whole-matrix outputs are accepted; passing scale, rotation or translation pointers fails.
  // Registering a known name again only swaps its matrix pointer and takes no new slot. The matrix
  // is not owned, so it must outlive any AdvanceTime call that writes it.
  HRESULT RegisterAnimationOutput(LPCSTR name, D3DXMATRIX* matrix, D3DXVECTOR3* scale, D3DXQUATERNION* rotation,
                                  D3DXVECTOR3* translation) override {
    if (!name || !matrix || scale || rotation || translation) return D3DERR_INVALIDCALL;
    for (Output& o : outputs_)
      if (o.name == name) {
        o.matrix = matrix;
        return D3D_OK;
      }
    if (outputs_.size() >= maxOutputs_) return D3DERR_INVALIDCALL;
    outputs_.push_back(Output{name, matrix});
    return D3D_OK;
  }

  // Accepts only KeyframedAnimationSet objects, because AdvanceTime calls their Sample method.
  // Duplicates and registrations beyond maxSets_ are rejected.
  HRESULT RegisterAnimationSet(ID3DXAnimationSet* set) override {
    auto* keyed = dynamic_cast<KeyframedAnimationSet*>(set);
    if (!keyed || sets_.size() >= maxSets_) return D3DERR_INVALIDCALL;
    for (auto* s : sets_)
      if (s == keyed) return D3DERR_INVALIDCALL;
    keyed->AddRef();
    sets_.push_back(keyed);
    return D3D_OK;
  }

  // Sets are matched by pointer. Tracks playing the set are cleared first, dropping their
  // references, and then the registry's own reference is released. An unknown set gives
  // D3DERR_INVALIDCALL.
  HRESULT UnregisterAnimationSet(ID3DXAnimationSet* set) override {
    for (std::size_t i = 0; i < sets_.size(); ++i) {
      if (sets_[i] != set) continue;
      for (Track& t : tracks_)
        if (t.set == sets_[i]) {
          t.set->Release();
          t.set = nullptr;
        }
      sets_[i]->Release();
      sets_.erase(sets_.begin() + static_cast<std::ptrdiff_t>(i));
      return D3D_OK;
    }
    return D3DERR_INVALIDCALL;
  }

  UINT GetNumAnimationSets() override { return static_cast<UINT>(sets_.size()); }

  // *out is cleared before the index check, so a failed call still leaves it null. On success the
  // caller receives an added reference.
  HRESULT GetAnimationSet(UINT index, ID3DXAnimationSet** out) override {
    if (!out) return D3DERR_INVALIDCALL;
    *out = nullptr;
    if (index >= sets_.size()) return D3DERR_INVALIDCALL;
    sets_[index]->AddRef();
    *out = sets_[index];
    return D3D_OK;
  }

  // Uses an exact, case-sensitive comparison; the first registered set with that name wins.
  HRESULT GetAnimationSetByName(LPCSTR name, ID3DXAnimationSet** out) override {
    if (!out || !name) return D3DERR_INVALIDCALL;
    *out = nullptr;
    for (auto* s : sets_)
      if (std::strcmp(s->GetName(), name) == 0) {
        s->AddRef();
        *out = s;
        return D3D_OK;
      }
    return D3DERR_NOTFOUND;
  }

  // Only enabled tracks move. For example, delta 0.5 at speed 2 advances Position by 1.0. time_
  // advances regardless of track state.
  HRESULT AdvanceTime(double delta, ID3DXAnimationCallbackHandler*) override {
    time_ += delta;
    for (Track& t : tracks_)
      if (t.desc.Enable) t.desc.Position += delta * t.desc.Speed;
    // Blend every output over the enabled, weighted tracks whose set animates it.
    std::vector<anim::Pose> poses;
    std::vector<float> weights;
    for (Output& o : outputs_) {
      poses.clear();
      weights.clear();
      for (Track& t : tracks_) {
        // The !(Weight > 0) test also skips NaN weights.
        if (!t.desc.Enable || !(t.desc.Weight > 0) || !t.set) continue;
        UINT index = 0;
        if (FAILED(t.set->GetAnimationIndexByName(o.name.c_str(), &index))) continue;
        poses.push_back(t.set->Sample(index, t.desc.Position));
        weights.push_back(t.desc.Weight);
      }
      // An output that no track animates keeps whatever the matrix already holds.
      if (poses.empty()) continue;
      anim::Pose blended = anim::BlendPoses(poses.data(), weights.data(), poses.size());
      anim::Mat4 m = anim::ComposePose(blended);
      // Copies the 16 row-major floats into the caller's matrix, which relies on _11.._44 being
      // contiguous.
      std::memcpy(&o.matrix->_11, m.data(), sizeof(float) * 16);
    }
    return D3D_OK;
  }

  // Resets only the global clock; track positions keep their values.
  HRESULT ResetTime() override {
    time_ = 0;
    return D3D_OK;
  }
  double GetTime() override { return time_; }

  // Passing a null set empties the track. An unregistered set is registered first, which can fail
  // when all slots are in use. The track then takes its own reference.
  HRESULT SetTrackAnimationSet(UINT track, ID3DXAnimationSet* set) override {
    if (track >= tracks_.size()) return D3DERR_INVALIDCALL;
    KeyframedAnimationSet* keyed = nullptr;
    if (set) {
      keyed = dynamic_cast<KeyframedAnimationSet*>(set);
      if (!keyed) return D3DERR_INVALIDCALL;
      // A set must be registered before a track may play it.
      bool known = false;
      for (auto* s : sets_) known = known || s == keyed;
      if (!known) {
        HRESULT hr = RegisterAnimationSet(keyed);
        if (FAILED(hr)) return hr;
      }
      keyed->AddRef();
    }
    // The old set is released only after the new one is referenced, so reassigning the same set
    // never drops its count to zero.
    if (tracks_[track].set) tracks_[track].set->Release();
    tracks_[track].set = keyed;
    return D3D_OK;
  }

  HRESULT GetTrackAnimationSet(UINT track, ID3DXAnimationSet** out) override {
    if (!out) return D3DERR_INVALIDCALL;
    *out = nullptr;
    if (track >= tracks_.size()) return D3DERR_INVALIDCALL;
    // An empty track succeeds with *out left null.
    if (tracks_[track].set) {
      tracks_[track].set->AddRef();
      *out = tracks_[track].set;
    }
    return D3D_OK;
  }

  HRESULT SetTrackPriority(UINT track, D3DXPRIORITY_TYPE priority) override {
    if (track >= tracks_.size()) return D3DERR_INVALIDCALL;
    tracks_[track].desc.Priority = priority;
    return D3D_OK;
  }
  HRESULT SetTrackSpeed(UINT track, FLOAT speed) override {
    if (track >= tracks_.size()) return D3DERR_INVALIDCALL;
    tracks_[track].desc.Speed = speed;
    return D3D_OK;
  }
  HRESULT SetTrackWeight(UINT track, FLOAT weight) override {
    if (track >= tracks_.size()) return D3DERR_INVALIDCALL;
    tracks_[track].desc.Weight = weight;
    return D3D_OK;
  }
  HRESULT SetTrackPosition(UINT track, double position) override {
    if (track >= tracks_.size()) return D3DERR_INVALIDCALL;
    tracks_[track].desc.Position = position;
    return D3D_OK;
  }
  HRESULT SetTrackEnable(UINT track, BOOL enable) override {
    if (track >= tracks_.size()) return D3DERR_INVALIDCALL;
    // Any nonzero input is stored as TRUE.
    tracks_[track].desc.Enable = enable ? TRUE : FALSE;
    return D3D_OK;
  }
  HRESULT SetTrackDesc(UINT track, const D3DXTRACK_DESC* desc) override {
    if (track >= tracks_.size() || !desc) return D3DERR_INVALIDCALL;
    tracks_[track].desc = *desc;
    return D3D_OK;
  }
  HRESULT GetTrackDesc(UINT track, D3DXTRACK_DESC* desc) override {
    if (track >= tracks_.size() || !desc) return D3DERR_INVALIDCALL;
    *desc = tracks_[track].desc;
    return D3D_OK;
  }

  // The new limits must hold the current outputs and sets. Tracks beyond maxTracks are dropped.
  // Output pointers are copied, so both controllers write into the same matrices.
  HRESULT CloneAnimationController(UINT maxOutputs, UINT maxSets, UINT maxTracks, UINT maxEvents,
                                   ID3DXAnimationController** out) override {
    if (!out) return D3DERR_INVALIDCALL;
    *out = nullptr;
    if (maxOutputs < outputs_.size() || maxSets < sets_.size()) return D3DERR_INVALIDCALL;
    auto* c = new AnimationController(maxOutputs, maxSets, maxTracks, maxEvents);
    c->outputs_ = outputs_;
    for (auto* s : sets_) c->RegisterAnimationSet(s);
    for (UINT t = 0; t < maxTracks && t < tracks_.size(); ++t) {
      c->tracks_[t].desc = tracks_[t].desc;
      c->SetTrackAnimationSet(t, tracks_[t].set);
    }
    c->time_ = time_;
    *out = c;
    return D3D_OK;
  }

 private:
  struct Output {
    std::string name;
    D3DXMATRIX* matrix;
  };
  struct Track {
    KeyframedAnimationSet* set = nullptr;
    // Defaults in field order: low priority, weight 1, speed 1, position 0, disabled. A new track
    // does not play until it is enabled.
    D3DXTRACK_DESC desc{D3DXPRIORITY_LOW, 1.0f, 1.0f, 0.0, FALSE};
  };

  // Drops each track's reference first and then each registry reference, matching the two kinds
  // taken.
  ~AnimationController() override {
    for (Track& t : tracks_)
      if (t.set) t.set->Release();
    for (auto* s : sets_) s->Release();
  }

  UINT maxOutputs_;
  UINT maxSets_;
  UINT maxEvents_;
  std::vector<Output> outputs_;
  std::vector<KeyframedAnimationSet*> sets_;
  std::vector<Track> tracks_;
  double time_ = 0;
};

}  // namespace

HRESULT D3DXCreateAnimationController(UINT MaxNumAnimationOutputs, UINT MaxNumAnimationSets, UINT MaxNumTracks,
                                      UINT MaxNumEvents, ID3DXAnimationController** ppAnimController) {
  // The out pointer is checked before anything is allocated.
  if (!ppAnimController) return D3DERR_INVALIDCALL;
  *ppAnimController = new AnimationController(MaxNumAnimationOutputs, MaxNumAnimationSets, MaxNumTracks, MaxNumEvents);
  return D3D_OK;
}
