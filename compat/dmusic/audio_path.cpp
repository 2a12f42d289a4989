/*
 * Carries out the audio path and the listener and 3D-buffer objects it hands out. Each path keeps
 * its type, an active flag and a shared gain handle made at construction. SetVolume and Volume
 * pass that handle to the Mixer instance. The listener and the buffer only store and return whole
 * parameter blocks.
 */
#include "compat/dmusic/audio_path.h"

namespace compat {

DmAudioPath::DmAudioPath(DWORD type, BOOL active) : m_type(type), m_active(active), m_gain(NewPathGain()) {}

bool DmAudioPath::Answers(REFIID riid) const {
  return OneOf(riid, {&IID_IDirectMusicAudioPath, &IID_IDirectMusicAudioPath8});
}

HRESULT DmAudioPath::GetObjectInPath(DWORD, DWORD dwStage, DWORD, REFGUID, DWORD, REFGUID iidInterface,
                                     void** ppObject) {
  if (!ppObject) return E_POINTER;
  *ppObject = nullptr;
  // Each call makes a new object, so parameters set on one listener are not seen through another.
  // Any other stage and interface pair gives E_NOINTERFACE with *ppObject left null.
  if (dwStage == DMUS_PATH_PRIMARY_BUFFER && iidInterface == IID_IDirectSound3DListener) {
    *ppObject = static_cast<IDirectSound3DListener*>(new DmListener());
    return S_OK;
  }
  if (dwStage == DMUS_PATH_BUFFER && iidInterface == IID_IDirectSound3DBuffer) {
    *ppObject = static_cast<IDirectSound3DBuffer*>(new Dm3DBuffer());
    return S_OK;
  }
  return E_NOINTERFACE;
}

HRESULT DmAudioPath::Activate(BOOL fActivate) {
  // The flag is only stored; nothing here reads it.
  m_active = fActivate;
  return S_OK;
}

HRESULT DmAudioPath::SetVolume(LONG lVolume, DWORD dwDuration) {
  // The mixer knows the volume by the gain handle, not the path, so the fade over dwDuration runs
  // there; the call always returns S_OK.
  Mixer::Instance().SetPathVolume(m_gain, lVolume, dwDuration);
  return S_OK;
}

LONG DmAudioPath::Volume() const { return Mixer::Instance().PathVolume(m_gain); }

bool DmListener::Answers(REFIID riid) const { return riid == IID_IDirectSound3DListener; }

HRESULT DmListener::GetAllParameters(DS3DLISTENER* pListener) {
  if (!pListener) return E_POINTER;
  *pListener = m_parameters;
  return S_OK;
}

HRESULT DmListener::SetAllParameters(LPCDS3DLISTENER pcListener, DWORD) {
  if (!pcListener) return E_POINTER;
  // The block is copied whole and dwApply is ignored, so deferred and immediate settings act
  // alike.
  m_parameters = *pcListener;
  return S_OK;
}

bool Dm3DBuffer::Answers(REFIID riid) const { return riid == IID_IDirectSound3DBuffer; }

HRESULT Dm3DBuffer::GetAllParameters(DS3DBUFFER* pDs3dBuffer) {
  if (!pDs3dBuffer) return E_POINTER;
  *pDs3dBuffer = m_parameters;
  return S_OK;
}

HRESULT Dm3DBuffer::SetAllParameters(LPCDS3DBUFFER pcDs3dBuffer, DWORD) {
  if (!pcDs3dBuffer) return E_POINTER;
  m_parameters = *pcDs3dBuffer;
  return S_OK;
}

}  // namespace compat
