// The software mixer: the SDL audio callback sums the voices and limits the sum; a feeder thread
// decodes streamed voices a little ahead so the callback never waits on a decoder or a file.
#include "compat/dmusic/mixer.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

#include "compat/dmusic/limiter.h"

namespace compat {

namespace {

constexpr std::size_t kStreamAheadFrames = kMixRate / 2;  // decoded ahead of the output
constexpr std::size_t kStreamPrefillFrames = 8192;       // decoded before a stream voice starts
constexpr ULONG kStreamReadBytes = 16384;
constexpr std::size_t kGainBlock = 32;  // frames mixed with one gain while a fade runs
constexpr std::size_t kNoEnd = SIZE_MAX;  // a voice whose last frame is not known yet

// The gain of a frame `fromEdge` frames inside an edge of `length` frames (0: the outermost
// frame): (fromEdge + 1) / (length + 1), and 1 from `length` frames in on. The outermost frame
// keeps a little of its sample, so a voice lasts exactly as long as its data.
double EdgeGain(std::size_t fromEdge, std::size_t length) {
  if (fromEdge >= length) return 1.0;
  return static_cast<double>(fromEdge + 1) / static_cast<double>(length + 1);
}

// A streamed voice's source: its own reference to the stream, and SDL's converter from the
// stream's PCM format to the mixer's. The last frames read are held back from the converter
// until it is known whether more follow: where the stream ends (its last pass, or a failed read
// or seek) they fade out over an edge; where a pass loops they go on as they are.
class StreamSource {
 public:
  StreamSource(IStream* stream, const StreamFormat& format, DWORD repeats)
      : m_stream(stream), m_format(format), m_repeatsLeft(repeats) {
    m_stream->AddRef();
    m_frameBytes = static_cast<std::size_t>(format.channels) * 2;
    m_edgeFrames = std::max<std::size_t>(1, kEdgeFrames * static_cast<std::size_t>(std::max(format.rate, 0)) / kMixRate);
    m_convert = SDL_NewAudioStream(AUDIO_S16LSB, static_cast<Uint8>(format.channels), format.rate, AUDIO_S16SYS,
                                   kMixChannels, kMixRate);
    m_ended = m_convert == nullptr || !Rewind();
  }
  ~StreamSource() {
    if (m_convert) SDL_FreeAudioStream(m_convert);
    m_stream->Release();
  }
  StreamSource(const StreamSource&) = delete;
  StreamSource& operator=(const StreamSource&) = delete;

  bool Ended() const { return m_ended; }

  // Appends up to `frames` converted frames to `out`; sets Ended once every pass has been read
  // and converted. A stream that fails to read or seek ends there.
  void Produce(std::vector<std::int16_t>& out, std::size_t frames) {
    std::vector<std::uint8_t>& raw = m_raw;
    while (!m_ended && out.size() / kMixChannels < frames) {
      int available = SDL_AudioStreamAvailable(m_convert);
      if (available > 0) {
        std::size_t want = (frames - out.size() / kMixChannels) * kMixChannels;
        std::size_t have = out.size();
        out.resize(have + want);
        int got = SDL_AudioStreamGet(m_convert, out.data() + have, static_cast<int>(want * sizeof(std::int16_t)));
        out.resize(have + (got > 0 ? static_cast<std::size_t>(got) / sizeof(std::int16_t) : 0));
        if (got > 0) continue;
      }
      if (m_flushed) {
        m_ended = true;
        break;
      }
      std::uint64_t left = m_format.dataBytes - m_passBytes;
      ULONG ask = static_cast<ULONG>(std::min<std::uint64_t>(left, kStreamReadBytes - m_carry));
      ULONG got = 0;
      HRESULT hr = ask > 0 ? m_stream->Read(raw.data() + m_carry, ask, &got) : S_OK;
      if (FAILED(hr)) got = 0;
      got = std::min(got, ask);
      m_passBytes += got;
      std::size_t bytes = m_carry + got;
      std::size_t whole = bytes / m_frameBytes * m_frameBytes;
      if (whole > 0) Hold(raw.data(), whole);
      m_carry = bytes - whole;
      if (m_carry > 0) std::memmove(raw.data(), raw.data() + whole, m_carry);
      m_passFrames += whole / m_frameBytes;
      if (got > 0 && !FAILED(hr) && m_passBytes < m_format.dataBytes) continue;
      // End of one pass. Another pass follows when repeats remain and this one had samples
      // (an empty pass would loop for ever).
      bool again = m_repeatsLeft != 0 && m_passFrames > 0 && !FAILED(hr);
      if (again) {
        if (m_repeatsLeft != 0xFFFFFFFFu) --m_repeatsLeft;
        if (Rewind()) continue;
      }
      FadeOutHeld();
      // A little silence brings out what the resampler holds back.
      std::vector<std::uint8_t> silence(m_frameBytes * static_cast<std::size_t>(m_format.rate / 20 + 64), 0);
      SDL_AudioStreamPut(m_convert, silence.data(), static_cast<int>(silence.size()));
      SDL_AudioStreamFlush(m_convert);
      m_flushed = true;
    }
  }

 private:
  // Keeps the last edge's worth of whole frames of what was held and `bytes`, and puts the rest
  // into the converter.
  void Hold(const std::uint8_t* bytes, std::size_t size) {
    m_held.insert(m_held.end(), bytes, bytes + size);
    const std::size_t keep = m_edgeFrames * m_frameBytes;
    if (m_held.size() <= keep) return;
    const std::size_t put = m_held.size() - keep;
    SDL_AudioStreamPut(m_convert, m_held.data(), static_cast<int>(put));
    m_held.erase(m_held.begin(), m_held.begin() + static_cast<std::ptrdiff_t>(put));
  }

  // The stream ends with what is held: it fades out to its last frame and goes to the converter.
  void FadeOutHeld() {
    const std::size_t frames = m_held.size() / m_frameBytes;
    for (std::size_t f = 0; f < frames; ++f) {
      const double gain = EdgeGain(frames - 1 - f, m_edgeFrames);
      for (std::size_t at = f * m_frameBytes; at < (f + 1) * m_frameBytes; at += 2) {
        const auto sample = static_cast<std::int16_t>(m_held[at] | (m_held[at + 1] << 8));
        const auto faded = static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lrint(sample * gain)));
        m_held[at] = static_cast<std::uint8_t>(faded & 0xFF);
        m_held[at + 1] = static_cast<std::uint8_t>(faded >> 8);
      }
    }
    if (!m_held.empty()) SDL_AudioStreamPut(m_convert, m_held.data(), static_cast<int>(m_held.size()));
    m_held.clear();
  }

  bool Rewind() {
    LARGE_INTEGER move;
    move.QuadPart = static_cast<LONGLONG>(m_format.dataOffset);
    m_passBytes = 0;
    m_passFrames = 0;
    m_carry = 0;
    return SUCCEEDED(m_stream->Seek(move, STREAM_SEEK_SET, nullptr));
  }

  IStream* m_stream;
  StreamFormat m_format;
  DWORD m_repeatsLeft;
  SDL_AudioStream* m_convert = nullptr;
  std::size_t m_frameBytes = 2;
  std::uint64_t m_passBytes = 0;
  std::uint64_t m_passFrames = 0;
  std::vector<std::uint8_t> m_raw = std::vector<std::uint8_t>(kStreamReadBytes);  // read, not yet converted
  std::size_t m_carry = 0;  // bytes of a partial sample frame at the start of m_raw
  std::size_t m_edgeFrames = 1;     // the fade at the stream's end, in its own frames
  std::vector<std::uint8_t> m_held;  // whole frames read, not yet converted
  bool m_flushed = false;
  bool m_ended = false;
};

struct Voice {
  std::uint64_t id = 0;
  std::uint64_t segment = 0;
  std::shared_ptr<PathGain> path;
  // A WAVE voice plays `wave` from `position`; `repeatsLeft` extra passes follow.
  std::shared_ptr<const WaveData> wave;
  std::size_t position = 0;
  DWORD repeatsLeft = 0;
  // A streamed voice plays what the feeder put in `ring` (from `ringRead` on); `sourceEnded`
  // once nothing more will come. `source` is touched only by the feeder (or before the voice
  // is listed).
  std::unique_ptr<StreamSource> source;
  std::vector<std::int16_t> ring;
  std::size_t ringRead = 0;
  bool sourceEnded = false;
  // Frames inside the voice's edge: counts up from 0 at its start to kEdgeFrames, down with the
  // frames left as its end comes near, and down to 0 once `stopping`, when the voice is done.
  std::size_t edge = 0;
  bool stopping = false;
  bool done = false;

  std::size_t RingFrames() const { return (ring.size() - ringRead) / kMixChannels; }
};

}  // namespace

// Volume in hundredths of a decibel, moving linearly from `from` to `to` over the mixer frames
// [start, start + length).
struct PathGain {
  double from = 0;
  double to = 0;
  std::uint64_t start = 0;
  std::uint64_t length = 0;

  double At(std::uint64_t clock) const {
    if (length == 0 || clock >= start + length) return to;
    if (clock <= start) return from;
    return from + (to - from) * static_cast<double>(clock - start) / static_cast<double>(length);
  }
};

std::shared_ptr<PathGain> NewPathGain() { return std::make_shared<PathGain>(); }

double GainOfVolume(double hundredthsOfDb) {
  if (hundredthsOfDb <= kSilentVolume) return 0.0;
  if (hundredthsOfDb >= 0) return 1.0;
  return std::pow(10.0, hundredthsOfDb / 2000.0);
}

struct Mixer::State {
  mutable std::mutex lock;
  std::condition_variable wake;
  int opens = 0;
  SDL_AudioDeviceID device = 0;
  std::thread feeder;
  bool feederStop = false;
  bool offline = false;            // open without a device, rendered by the caller
  bool offlineRequested = false;   // the next Open opens offline
  std::atomic<std::uint64_t> clock{0};
  std::uint64_t nextId = 1;
  std::vector<std::shared_ptr<Voice>> voices;
  std::vector<float> mix;
  Limiter limiter;

  static void SDLCALL Callback(void* self, Uint8* stream, int len) {
    static_cast<State*>(self)->Mix(reinterpret_cast<std::int16_t*>(stream),
                                   static_cast<std::size_t>(len) / (sizeof(std::int16_t) * kMixChannels));
  }

  void Mix(std::int16_t* out, std::size_t frames) {
    bool hungry = false;
    {
      std::lock_guard<std::mutex> guard(lock);
      if (mix.size() < frames * kMixChannels) mix.resize(frames * kMixChannels);
      std::fill(mix.begin(), mix.begin() + static_cast<std::ptrdiff_t>(frames * kMixChannels), 0.0f);
      std::uint64_t now = clock.load();
      for (auto& voice : voices) {
        if (voice->done) continue;
        MixVoice(*voice, now, frames);
        if (voice->source && !voice->sourceEnded && voice->RingFrames() < kStreamAheadFrames / 2) hungry = true;
      }
      limiter.Process(mix.data(), out, frames);
      clock.store(now + frames);
    }
    if (hungry) wake.notify_one();
  }

  // The path's gain is taken once for every kGainBlock frames of the clock, whatever the
  // buffers, so that the same plays mix to the same samples however the output is cut.
  void MixVoice(Voice& voice, std::uint64_t now, std::size_t frames) {
    std::size_t done = 0;
    while (done < frames && !voice.done) {
      const std::uint64_t blockStart = (now + done) / kGainBlock * kGainBlock;
      std::size_t block = std::min<std::size_t>(blockStart + kGainBlock - (now + done), frames - done);
      float gain = static_cast<float>(GainOfVolume(voice.path->At(blockStart)));
      std::size_t n = 0;
      if (voice.wave) {
        std::size_t total = voice.wave->Frames();
        if (voice.position >= total) {
          if (total > 0 && voice.repeatsLeft != 0) {
            if (voice.repeatsLeft != 0xFFFFFFFFu) --voice.repeatsLeft;
            voice.position = 0;
          } else {
            voice.done = true;
            break;
          }
        }
        n = std::min(block, total - voice.position);
        const std::int16_t* in = voice.wave->samples.data() + voice.position * kMixChannels;
        // The end is as far as this pass's rest and every pass still to come: a wave shorter than
        // an edge that loops fades out over its last passes, not from full gain in its last one.
        const std::size_t toEnd = voice.repeatsLeft == 0xFFFFFFFFu
                                      ? kNoEnd
                                      : total - voice.position - 1 + std::size_t{voice.repeatsLeft} * total;
        n = AddVoiceFrames(voice, in, n, gain, done, toEnd);
        voice.position += n;
      } else {
        // A voice whose samples are not decoded yet is silent for the rest of the buffer: it fades
        // out over the last ones it has, and in again when more come.
        std::size_t available = voice.RingFrames();
        if (available == 0) {
          if (voice.sourceEnded) voice.done = true;
          break;
        }
        n = AddVoiceFrames(voice, voice.ring.data() + voice.ringRead, std::min(block, available), gain, done,
                           available - 1);
        voice.ringRead += n * kMixChannels;
      }
      done += n;
    }
    if (voice.source && voice.ringRead > 0 && voice.ringRead * 2 >= voice.ring.size()) {
      voice.ring.erase(voice.ring.begin(), voice.ring.begin() + static_cast<std::ptrdiff_t>(voice.ringRead));
      voice.ringRead = 0;
    }
  }

  // Adds `frames` frames of the voice from `in` at mix frame `at`, scaled by `gain` and by the
  // voice's edges; `toEnd` is how many frames of the voice follow the first of them, as far as is
  // known (kNoEnd: no end in sight). An end that comes near holds the edge down with it, so that
  // when it moves away again (more samples decoded) the gain rises as it does at a start.
  // Returns the frames used: fewer when a stopped voice has faded out.
  std::size_t AddVoiceFrames(Voice& voice, const std::int16_t* in, std::size_t frames, float gain, std::size_t at,
                             std::size_t toEnd) {
    const bool inside = !voice.stopping && voice.edge == kEdgeFrames;
    if (inside && (toEnd == kNoEnd || toEnd >= kEdgeFrames + frames)) {
      AddScaled(in, frames, gain, at);
      return frames;
    }
    float* acc = mix.data() + at * kMixChannels;
    for (std::size_t f = 0; f < frames; ++f) {
      if (voice.stopping) {
        if (voice.edge == 0) {
          voice.done = true;
          return f;
        }
        --voice.edge;
      }
      const bool held = toEnd != kNoEnd && toEnd - f <= voice.edge;
      if (held) voice.edge = toEnd - f;
      const float scaled = gain * static_cast<float>(EdgeGain(voice.edge, kEdgeFrames));
      for (std::size_t c = 0; c < kMixChannels; ++c)
        acc[f * kMixChannels + c] += static_cast<float>(in[f * kMixChannels + c]) * scaled;
      if (!voice.stopping && !held && voice.edge < kEdgeFrames) ++voice.edge;
    }
    return frames;
  }

  void AddScaled(const std::int16_t* in, std::size_t frames, float gain, std::size_t at) {
    if (gain == 0.0f) return;
    float* acc = mix.data() + at * kMixChannels;
    for (std::size_t i = 0; i < frames * kMixChannels; ++i) acc[i] += static_cast<float>(in[i]) * gain;
  }

  // Keeps every streamed voice decoded ahead of the output and frees ended voices, off the
  // audio callback.
  void Feed() {
    std::unique_lock<std::mutex> guard(lock);
    while (!feederStop) {
      wake.wait_for(guard, std::chrono::milliseconds(10));
      if (feederStop) break;
      guard.unlock();
      Refill(kStreamAheadFrames);
      guard.lock();
    }
  }

  // Frees ended voices and decodes every streamed voice to `ahead` frames ahead of the output.
  // Called without the lock, which it takes only around the lists and rings.
  void Refill(std::size_t ahead) {
    std::vector<std::shared_ptr<Voice>> finished;
    std::vector<std::shared_ptr<Voice>> hungry;
    {
      std::lock_guard<std::mutex> guard(lock);
      for (auto it = voices.begin(); it != voices.end();) {
        if ((*it)->done) {
          finished.push_back(std::move(*it));
          it = voices.erase(it);
          continue;
        }
        if ((*it)->source && !(*it)->sourceEnded && (*it)->RingFrames() < ahead) hungry.push_back(*it);
        ++it;
      }
    }
    finished.clear();  // releases streams outside the lock
    for (auto& voice : hungry) {
      std::vector<std::int16_t> produced;
      std::size_t want;
      {
        std::lock_guard<std::mutex> guard(lock);
        want = ahead - std::min(ahead, voice->RingFrames());
      }
      voice->source->Produce(produced, want);
      std::lock_guard<std::mutex> guard(lock);
      voice->ring.insert(voice->ring.end(), produced.begin(), produced.end());
      voice->sourceEnded = voice->source->Ended();
    }
  }

  std::uint64_t Add(std::shared_ptr<Voice> voice) {
    std::lock_guard<std::mutex> guard(lock);
    if (opens == 0) return 0;
    voice->id = nextId++;
    voices.push_back(voice);
    return voice->id;
  }
};

// Never destroyed: the sound objects may close it from exit handlers of their own, in any order.
Mixer& Mixer::Instance() {
  static Mixer* mixer = new Mixer();
  return *mixer;
}

Mixer::Mixer() : m_state(std::make_unique<State>()) {}

Mixer::~Mixer() {
  while (IsOpen()) Close();
}

bool Mixer::Open(std::string* error) {
  State& s = *m_state;
  {
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.opens > 0) {
      ++s.opens;
      return true;
    }
    if (s.offlineRequested) {
      s.opens = 1;
      s.offline = true;
      s.clock = 0;
      s.limiter.Reset();
      return true;
    }
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    if (error) *error = std::string("no audio driver: ") + SDL_GetError();
    return false;
  }
  SDL_AudioSpec want{};
  want.freq = kMixRate;
  want.format = AUDIO_S16SYS;
  want.channels = kMixChannels;
  want.samples = 1024;
  want.callback = &State::Callback;
  want.userdata = &s;
  SDL_AudioSpec have{};
  SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device == 0) {
    if (error) *error = std::string("no audio device: ") + SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  {
    std::lock_guard<std::mutex> guard(s.lock);
    s.device = device;
    s.opens = 1;
    s.offline = false;
    s.clock = 0;
    s.limiter.Reset();
    s.feederStop = false;
  }
  s.feeder = std::thread([&s] { s.Feed(); });
  SDL_PauseAudioDevice(device, 0);
  return true;
}

void Mixer::Close() {
  State& s = *m_state;
  SDL_AudioDeviceID device;
  bool offline;
  {
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.opens == 0 || --s.opens > 0) return;
    device = s.device;
    offline = s.offline;
    s.feederStop = true;
  }
  if (!offline) {
    s.wake.notify_all();
    if (s.feeder.joinable()) s.feeder.join();
    SDL_CloseAudioDevice(device);
  }
  std::vector<std::shared_ptr<Voice>> voices;
  {
    std::lock_guard<std::mutex> guard(s.lock);
    s.device = 0;
    s.offline = false;
    voices.swap(s.voices);
  }
  voices.clear();
  if (!offline) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool Mixer::IsOpen() const {
  std::lock_guard<std::mutex> guard(m_state->lock);
  return m_state->opens > 0;
}

std::uint64_t Mixer::Clock() const { return m_state->clock.load(); }

Mixer::LimiterCounters Mixer::LimiterStats() const {
  std::lock_guard<std::mutex> guard(m_state->lock);
  return {m_state->limiter.AttenuatedFrames(), m_state->limiter.DeepestDb()};
}

void Mixer::SetOfflineForTesting(bool offline) {
  std::lock_guard<std::mutex> guard(m_state->lock);
  m_state->offlineRequested = offline;
}

void Mixer::Render(std::int16_t* out, std::size_t frames) {
  State& s = *m_state;
  {
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.opens == 0 || !s.offline) {
      std::fill(out, out + frames * kMixChannels, std::int16_t{0});
      return;
    }
  }
  // Decoded well past the buffer: a stream never runs short here, so it never fades for want of
  // samples.
  s.Refill(frames + kStreamAheadFrames);
  s.Mix(out, frames);
}

void Mixer::SetPathVolume(const std::shared_ptr<PathGain>& path, LONG volume, DWORD durationMs) {
  double target = std::clamp<double>(volume, kSilentVolume, 0);
  std::lock_guard<std::mutex> guard(m_state->lock);
  std::uint64_t now = m_state->clock.load();
  path->from = path->At(now);
  path->to = target;
  path->start = now;
  path->length = static_cast<std::uint64_t>(durationMs) * kMixRate / 1000;
}

LONG Mixer::PathVolume(const std::shared_ptr<PathGain>& path) const {
  std::lock_guard<std::mutex> guard(m_state->lock);
  return static_cast<LONG>(std::lrint(path->At(m_state->clock.load())));
}

std::uint64_t Mixer::PlayWave(std::shared_ptr<const WaveData> wave, DWORD repeats, std::shared_ptr<PathGain> path,
                              std::uint64_t segment) {
  auto voice = std::make_shared<Voice>();
  voice->segment = segment;
  voice->path = std::move(path);
  voice->wave = std::move(wave);
  voice->repeatsLeft = repeats;
  return m_state->Add(std::move(voice));
}

std::uint64_t Mixer::PlayStream(IStream* stream, const StreamFormat& format, DWORD repeats,
                                std::shared_ptr<PathGain> path, std::uint64_t segment) {
  if (!IsOpen()) return 0;
  auto voice = std::make_shared<Voice>();
  voice->segment = segment;
  voice->path = std::move(path);
  voice->source = std::make_unique<StreamSource>(stream, format, repeats);
  voice->source->Produce(voice->ring, kStreamPrefillFrames);
  voice->sourceEnded = voice->source->Ended();
  return m_state->Add(std::move(voice));
}

bool Mixer::IsVoicePlaying(std::uint64_t id) const {
  std::lock_guard<std::mutex> guard(m_state->lock);
  for (const auto& voice : m_state->voices)
    if (voice->id == id && !voice->done && !voice->stopping) return true;
  return false;
}

bool Mixer::IsSegmentPlaying(std::uint64_t segment) const {
  std::lock_guard<std::mutex> guard(m_state->lock);
  for (const auto& voice : m_state->voices)
    if (voice->segment == segment && !voice->done && !voice->stopping) return true;
  return false;
}

void Mixer::StopVoice(std::uint64_t id) {
  std::lock_guard<std::mutex> guard(m_state->lock);
  for (auto& voice : m_state->voices)
    if (voice->id == id) voice->stopping = true;
}

void Mixer::StopSegment(std::uint64_t segment) {
  std::lock_guard<std::mutex> guard(m_state->lock);
  for (auto& voice : m_state->voices)
    if (voice->segment == segment) voice->stopping = true;
}

void Mixer::StopPath(const std::shared_ptr<PathGain>& path) {
  std::lock_guard<std::mutex> guard(m_state->lock);
  for (auto& voice : m_state->voices)
    if (voice->path == path) voice->stopping = true;
}

void Mixer::StopAll() {
  std::lock_guard<std::mutex> guard(m_state->lock);
  for (auto& voice : m_state->voices) voice->stopping = true;
}

}  // namespace compat
