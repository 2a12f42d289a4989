// Plays a stream the way the sound layer plays a streamed segment: its WAVE header read, a segment
// made of it, a play with one repeat (which decodes its first samples ahead, and starts the
// repeat when the data is that short), then stopped. The mixer runs on SDL's dummy driver.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>

#include "compat/dmusic/mixer.h"
#include "compat/dmusic/segment.h"
#include "compat/dmusic/wave_file.h"

namespace fuzz {

inline void PlayAsSegment(IStream* stream) {
  static const bool open = [] {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::string error;
    return compat::Mixer::Instance().Open(&error);
  }();
  compat::StreamFormat format;
  if (!open || !compat::ReadStreamFormat(stream, &format)) return;
  auto* segment = new compat::DmSegment(stream, format);
  segment->SetRepeats(1);
  const std::uint64_t voice = segment->Start(compat::NewPathGain());
  if (voice) compat::Mixer::Instance().StopVoice(voice);
  segment->Release();
}

}  // namespace fuzz
