// An animation set built from an X file's AnimationSet: the keys of each animation by the name of
// the frame it drives, with the frame's loaded pose standing in for key types an animation lacks.
#pragma once

#include <atomic>
#include <map>
#include <string>
#include <vector>

#include "compat/d3dx9/mesh/animation_keys.h"
#include "compat/win32/com_object.h"
#include "compat/d3dx9/mesh/d3dx9_anim.h"

namespace compat {

class KeyframedAnimationSet final : public ComObject<ID3DXAnimationSet> {
 public:
  struct Track {
    std::string frameName;
    anim::Pose restPose;  // used for the parts that no key list gives
    std::vector<xfile::AnimationKeys> keys;
  };

  KeyframedAnimationSet(std::string name, double ticksPerSecond, std::vector<Track> tracks);


  LPCSTR GetName() override { return name_.c_str(); }
  double GetPeriod() override { return periodTicks_ / ticksPerSecond_; }
  double GetPeriodicPosition(double Position) override;
  UINT GetNumAnimations() override { return static_cast<UINT>(tracks_.size()); }
  HRESULT GetAnimationNameByIndex(UINT Index, LPCSTR* ppName) override;
  HRESULT GetAnimationIndexByName(LPCSTR pName, UINT* pIndex) override;
  HRESULT GetSRT(double PeriodicPosition, UINT Animation, D3DXVECTOR3* pScale, D3DXQUATERNION* pRotation,
                 D3DXVECTOR3* pTranslation) override;

  // The pose of one animation at a position in seconds (wrapped into the period here).
  anim::Pose Sample(UINT animation, double position) const;

 private:
  ~KeyframedAnimationSet() override = default;

  std::string name_;
  double ticksPerSecond_;
  double periodTicks_ = 0;
  std::vector<Track> tracks_;
  std::map<std::string, UINT> indexByName_;
};

}  // namespace compat
