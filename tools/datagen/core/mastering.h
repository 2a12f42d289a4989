// Mastering of rendered music: bringing a piece to the music's loudness with its peaks under a
// ceiling, as the last step before encoding.
//
// Loudness here is the root mean square of the piece's sounding part (GatedRms): its 100 ms
// blocks quieter than -40 dBFS are left out, so that silence and a dying ring-out do not pull the
// figure down. Mastered() scales the piece to a target on that measure and runs a look-ahead
// limiter on it, so that a drum hit that the scale pushes over the ceiling is turned down over a
// few milliseconds instead of clipping; it rescales until limiting and target agree.
//
// A looping piece is treated as a circle: the limiter's look-ahead at the end sees the start and
// its release at the start follows the end, so the loop stays seamless.
//
//   std::vector<float> pcm = Mastered(Render(song), 2, 44100, song.loop, kMusic);
#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

namespace datagen {

// The linear gain of `db` decibels.
inline float DbToGain(float db) { return std::pow(10.0f, db / 20.0f); }

struct MasteringTarget {
  float rmsDb;      // loudness (GatedRms) of the result, dBFS
  float ceilingDb;  // no sample above this, dBFS
};

// Root mean square over the 100 ms blocks of interleaved `pcm` at or above -40 dBFS (0 when none).
float GatedRms(const std::vector<float>& pcm, int channels, int rate);

// Turns interleaved `pcm` down where any channel would pass `ceiling` (linear), all channels
// alike: 5 ms of look-ahead ramps the gain down before a peak, and it recovers over about 80 ms.
void Limit(std::vector<float>& pcm, int channels, int rate, float ceiling, bool loop);

std::vector<float> Mastered(std::vector<float> pcm, int channels, int rate, bool loop, MasteringTarget target);

}  // namespace datagen
