// The loader: WAVE files as segments (their decoded samples cached by file until ClearCache) and
// segments from a stream that holds a PCM WAVE image.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "compat/win32/com_object.h"
#include "compat/dmusic/dmusic_api.h"
#include "compat/dmusic/mixer.h"

namespace compat {

class DmLoader final : public ComObject<IDirectMusicLoader8> {
 public:
  HRESULT GetObject(LPDMUS_OBJECTDESC pDesc, REFIID riid, void** ppv) override;
  HRESULT ClearCache(REFGUID rguidClass) override;
  HRESULT LoadObjectFromFile(REFGUID rguidClassID, REFIID iidInterfaceID, WCHAR* pwzFilePath,
                             void** ppObject) override;

 private:
  bool Answers(REFIID riid) const override;
  HRESULT LoadWave(const std::string& name, REFIID riid, void** ppv);

  std::mutex m_lock;
  std::map<std::string, std::shared_ptr<const WaveData>> m_waves;
};

}  // namespace compat
