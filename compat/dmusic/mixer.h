// The one software mixer behind every DirectMusic object: voices of decoded WAVE data and of
// streamed PCM, each on an audio path whose volume (hundredths of a decibel, with timed fades)
// scales it, summed and limited (Limiter) into one SDL audio device of 44,100 Hz, 16-bit stereo
// (SDL converts to what the hardware takes; SDL_AUDIODRIVER=dummy or disk run it where no sound
// card exists).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "compat/dmusic/istream.h"
#include "compat/win32/win_types.h"

namespace compat {

constexpr int kMixRate = 44100;
constexpr int kMixChannels = 2;
constexpr LONG kSilentVolume = -9600;  // hundredths of a decibel; at or below it nothing sounds

// Every voice fades in over its first kEdgeFrames frames and out over its last ones, whether it
// ends with its data or is stopped (4 ms: too short to be heard as a fade, long enough that a
// sound which starts or stops mid-wave does not click). A loop from the end of a pass back to its
// start is not an edge.
constexpr std::size_t kEdgeFrames = 176;

// Sample data of a WAVE file, converted once to the mixer's format (interleaved stereo, 16-bit,
// kMixRate); voices share it.
struct WaveData {
  std::vector<std::int16_t> samples;
  std::size_t Frames() const { return samples.size() / kMixChannels; }
};

// The format of a PCM WAVE image in a stream: where its samples start and how many bytes.
struct StreamFormat {
  int channels = 0;
  int rate = 0;
  std::uint64_t dataOffset = 0;
  std::uint64_t dataBytes = 0;
};

// Volume of one audio path; voices keep it so the path's volume reaches every play on it.
struct PathGain;
std::shared_ptr<PathGain> NewPathGain();

// Linear gain of a volume in hundredths of a decibel (0 for kSilentVolume and below).
double GainOfVolume(double hundredthsOfDb);

class Mixer {
 public:
  static Mixer& Instance();

  // Opens the audio device on first use; each successful Open is paired with a Close. Fails
  // with a message when SDL has no audio device to offer.
  bool Open(std::string* error);
  void Close();
  bool IsOpen() const;

  // Frames mixed since the device opened. A voice started at this clock is heard in the output
  // (also in the file that SDL's disk driver writes) Limiter::kDelayFrames later.
  std::uint64_t Clock() const;

  // What the limiter did since the device opened: frames put out below full gain, and the
  // deepest attenuation in decibels (0 when none).
  struct LimiterCounters {
    std::uint64_t attenuatedFrames = 0;
    double deepestDb = 0;
  };
  LimiterCounters LimiterStats() const;

  // Test tooling. While set, Open opens no audio device and starts no feeder thread: the mix
  // moves on only as the caller renders it, streamed voices decoded just before, so that every
  // sound starts at an exact frame and the output is the same on every run.
  void SetOfflineForTesting(bool offline);
  // Mixes the next `frames` frames (interleaved stereo) into `out` when open offline; silence
  // otherwise.
  void Render(std::int16_t* out, std::size_t frames);

  // Moves the path's volume to `volume` over `durationMs`, starting from where it stands now.
  void SetPathVolume(const std::shared_ptr<PathGain>& path, LONG volume, DWORD durationMs);
  LONG PathVolume(const std::shared_ptr<PathGain>& path) const;

  // Starts a voice and returns its id (never 0); it counts as playing from now on. `repeats`
  // is the number of extra passes (0xFFFFFFFF: until stopped). `segment` groups the voices of
  // one segment for IsSegmentPlaying and StopSegment. Returns 0 when the mixer is closed.
  std::uint64_t PlayWave(std::shared_ptr<const WaveData> wave, DWORD repeats,
                         std::shared_ptr<PathGain> path, std::uint64_t segment);
  // Streams PCM from its own reference to `stream` (released when the voice ends), reading on
  // the mixer's feeder thread a little ahead of the output.
  std::uint64_t PlayStream(IStream* stream, const StreamFormat& format, DWORD repeats,
                           std::shared_ptr<PathGain> path, std::uint64_t segment);

  // A stopped voice plays on for up to kEdgeFrames while it fades out, but no longer counts as
  // playing from the stop on.
  bool IsVoicePlaying(std::uint64_t voice) const;
  bool IsSegmentPlaying(std::uint64_t segment) const;
  void StopVoice(std::uint64_t voice);
  void StopSegment(std::uint64_t segment);
  void StopPath(const std::shared_ptr<PathGain>& path);
  void StopAll();

  Mixer(const Mixer&) = delete;
  Mixer& operator=(const Mixer&) = delete;

 private:
  Mixer();
  ~Mixer();
  struct State;
  std::unique_ptr<State> m_state;
};

}  // namespace compat
