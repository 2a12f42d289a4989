// Audio paths: each carries its own volume (with fades) for every voice played on it, and hands
// out a listener and a 3D buffer whose parameters are kept (sounds play as they are, centred).
#pragma once

#include <memory>

#include "compat/win32/com_object.h"
#include "compat/dmusic/dmusic_api.h"
#include "compat/dmusic/mixer.h"

namespace compat {

class DmAudioPath final : public ComObject<IDirectMusicAudioPath> {
 public:
  DmAudioPath(DWORD type, BOOL active);

  HRESULT GetObjectInPath(DWORD dwPChannel, DWORD dwStage, DWORD dwBuffer, REFGUID guidObject, DWORD dwIndex,
                          REFGUID iidInterface, void** ppObject) override;
  HRESULT Activate(BOOL fActivate) override;
  HRESULT SetVolume(LONG lVolume, DWORD dwDuration) override;

  const std::shared_ptr<PathGain>& Gain() const { return m_gain; }
  LONG Volume() const;
  DWORD Type() const { return m_type; }

 private:
  bool Answers(REFIID riid) const override;

  DWORD m_type;
  BOOL m_active;
  std::shared_ptr<PathGain> m_gain;
};

class DmListener final : public ComObject<IDirectSound3DListener> {
 public:
  HRESULT GetAllParameters(DS3DLISTENER* pListener) override;
  HRESULT SetAllParameters(LPCDS3DLISTENER pcListener, DWORD dwApply) override;

 private:
  bool Answers(REFIID riid) const override;
  DS3DLISTENER m_parameters{};
};

class Dm3DBuffer final : public ComObject<IDirectSound3DBuffer> {
 public:
  HRESULT GetAllParameters(DS3DBUFFER* pDs3dBuffer) override;
  HRESULT SetAllParameters(LPCDS3DBUFFER pcDs3dBuffer, DWORD dwApply) override;

 private:
  bool Answers(REFIID riid) const override;
  DS3DBUFFER m_parameters{};
};

}  // namespace compat
