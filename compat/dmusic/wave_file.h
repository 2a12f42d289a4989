// WAVE data: sound-effect files decoded once into the mixer's format, and the header of a PCM
// WAVE image that a stream holds (the game's music reaches the sound layer that way).
#pragma once

#include <memory>
#include <string>

#include "compat/dmusic/istream.h"
#include "compat/dmusic/mixer.h"

namespace compat {

// Decodes a WAVE file (PCM 8/16/32-bit or float, IMA or MS ADPCM, 1,000 to 384,000 Hz, mono or
// stereo). Returns null and sets *error to the reason when the file is missing or not a usable
// WAVE: among others one longer than 32 MiB, one whose chunks run past its end, one with more
// than one format chunk, and one that would play longer than thirty seconds or decode to more
// than 16 MiB of samples (both judged from the sizes the file states, before anything is decoded).
std::shared_ptr<const WaveData> LoadWaveFile(const std::string& path, std::string* error);

// Reads the RIFF WAVE header at the start of the stream (16-bit PCM, 1 or 2 channels). Leaves
// the stream position anywhere. False when the header is not such a WAVE header.
bool ReadStreamFormat(IStream* stream, StreamFormat* format);

}  // namespace compat
