// WAVE files decoded through SDL, and the WAVE header of a stream.
#include "compat/dmusic/wave_file.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "compat/crt/small_file.h"

namespace compat {

namespace {

// Sound effects are a second or two long; these bound what a damaged or hostile file can make us
// hold. A file of a few megabytes of 4-bit ADPCM or of 8-bit samples at a low rate plays for many
// minutes, and decodes to a hundred megabytes at the mixer's rate, so the length the file states
// is checked before anything is decoded.
constexpr std::uint64_t kMaxWaveFileBytes = 32u << 20;
constexpr int kMaxWaveSeconds = 30;
constexpr std::uint64_t kMaxWaveFrames = std::uint64_t(kMixRate) * kMaxWaveSeconds;
constexpr std::uint64_t kMaxDecodedBytes = 16u << 20;  // the decoder's samples, before conversion
constexpr int kMinRate = 1000;
constexpr int kMaxRate = 384000;

constexpr int kFormatMsAdpcm = 2;
constexpr int kFormatImaAdpcm = 0x11;
constexpr int kFormatExtensible = 0xFFFE;

std::uint32_t Le32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

// What the format and data chunks state: enough to know how long the sound plays.
struct WaveLayout {
  int format = 0;  // the sample format's tag; an extensible file's sub-format
  int channels = 0;
  std::uint32_t rate = 0;
  int bits = 0;
  std::uint64_t dataBytes = 0;
};

// Walks the chunks up to the samples, each of which must lie inside the file: the decoder takes
// a chunk's stated size as it stands and allocates it before reading, so a few bytes stating
// gigabytes must not reach it. The decoder takes the first format chunk and passes over any
// other, so a file with more than one is refused: the format judged here is the one decoded.
// False, with the reason, when a chunk runs past the end, or there is not exactly one format chunk
// before the data.
bool ReadLayout(const std::string& text, WaveLayout* layout, std::string* reason) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const std::uint64_t size = text.size();
  *reason = "its chunks do not fit the file";
  if (size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0) return false;
  int formats = 0;
  bool haveFormat = false;
  std::uint64_t at = 12;
  while (at + 8 <= size) {
    const std::uint64_t chunk = Le32(bytes + at + 4);
    if (chunk > size - at - 8) return false;
    const std::uint8_t* body = bytes + at + 8;
    if (std::memcmp(bytes + at, "fmt ", 4) == 0) {
      if (++formats > 1) {
        *reason = "it has more than one format chunk";
        return false;
      }
      if (chunk >= 16) {
        layout->format = Le16(body);
        layout->channels = Le16(body + 2);
        layout->rate = Le32(body + 4);
        layout->bits = Le16(body + 14);
        if (layout->format == kFormatExtensible && chunk >= 26) layout->format = Le16(body + 24);
        haveFormat = true;
      }
    } else if (std::memcmp(bytes + at, "data", 4) == 0) {
      layout->dataBytes = chunk;
      if (!haveFormat) *reason = "its samples come before their format";
      return haveFormat;
    }
    at += 8 + chunk + (chunk & 1u);
  }
  return false;
}

// The most sample frames the data can decode to: ADPCM codes a sample in 4 bits (its block
// headers hold whole samples, which take more), every other format in its stated sample size,
// 8 bits at least.
std::uint64_t MostFrames(const WaveLayout& layout) {
  const bool adpcm = layout.format == kFormatMsAdpcm || layout.format == kFormatImaAdpcm;
  const std::uint64_t bits = adpcm ? 4 : static_cast<std::uint64_t>(std::max(layout.bits, 8));
  return layout.dataBytes * 8 / bits / static_cast<std::uint64_t>(std::max(layout.channels, 1));
}

// The decoder's own sample size for the format: ADPCM decodes to 16-bit samples, 24-bit PCM to
// 32-bit ones.
std::uint64_t DecodedSampleBytes(const WaveLayout& layout) {
  if (layout.format == kFormatMsAdpcm || layout.format == kFormatImaAdpcm) return 2;
  const int bits = std::max(layout.bits, 8);
  return bits > 16 ? 4 : static_cast<std::uint64_t>(bits / 8);
}

// Refuses, before anything is decoded, a sound that plays longer than an effect can need or
// whose decoded samples would take more than the bound above.
bool LengthIsUsable(const WaveLayout& layout, std::string* reason) {
  if (layout.rate < kMinRate || layout.rate > kMaxRate) {
    *reason = "its rate or length is out of range";
    return false;
  }
  const std::uint64_t frames = MostFrames(layout);
  if (frames * kMixRate / layout.rate > kMaxWaveFrames) {
    *reason = "it plays longer than " + std::to_string(kMaxWaveSeconds) + " seconds";
    return false;
  }
  if (frames * static_cast<std::uint64_t>(std::max(layout.channels, 1)) * DecodedSampleBytes(layout) >
      kMaxDecodedBytes) {
    *reason = "its samples take more than " + std::to_string(kMaxDecodedBytes) + " bytes";
    return false;
  }
  return true;
}

// SDL's resampler holds back the last few milliseconds even when flushed; a short silence put
// behind the samples brings them out.
bool PutSilenceTail(SDL_AudioStream* convert, const SDL_AudioSpec& wav) {
  int frameBytes = SDL_AUDIO_BITSIZE(wav.format) / 8 * wav.channels;
  std::vector<Uint8> silence(static_cast<std::size_t>(frameBytes) * static_cast<std::size_t>(wav.freq / 10 + 64),
                             wav.silence);
  return SDL_AudioStreamPut(convert, silence.data(), static_cast<int>(silence.size())) == 0;
}

}  // namespace

std::shared_ptr<const WaveData> LoadWaveFile(const std::string& path, std::string* error) {
  std::string file;
  if (!ReadSmallFile(path, kMaxWaveFileBytes, &file)) {
    if (error) *error = path + " cannot be read or is longer than " + std::to_string(kMaxWaveFileBytes) + " bytes";
    return nullptr;
  }
  WaveLayout layout;
  std::string reason;
  if (!ReadLayout(file, &layout, &reason) || !LengthIsUsable(layout, &reason)) {
    if (error) *error = path + " is not a usable WAVE file: " + reason;
    return nullptr;
  }
  SDL_AudioSpec wav{};
  Uint8* buffer = nullptr;
  Uint32 length = 0;
  if (!SDL_LoadWAV_RW(SDL_RWFromConstMem(file.data(), static_cast<int>(file.size())), 1, &wav, &buffer, &length)) {
    if (error) *error = path + " is not a usable WAVE file: " + SDL_GetError();
    return nullptr;
  }
  const int frameBytes = SDL_AUDIO_BITSIZE(wav.format) / 8 * wav.channels;
  const int frames = frameBytes > 0 ? static_cast<int>(length / static_cast<Uint32>(frameBytes)) : 0;
  if (wav.freq < kMinRate || wav.freq > kMaxRate ||
      static_cast<std::uint64_t>(frames) * kMixRate / static_cast<std::uint64_t>(wav.freq) > kMaxWaveFrames) {
    SDL_FreeWAV(buffer);
    if (error) *error = path + " is not a usable WAVE file: its rate or length is out of range";
    return nullptr;
  }
  auto wave = std::make_shared<WaveData>();
  SDL_AudioStream* convert =
      SDL_NewAudioStream(wav.format, wav.channels, wav.freq, AUDIO_S16SYS, kMixChannels, kMixRate);
  bool ok = convert != nullptr;
  if (ok) {
    ok = SDL_AudioStreamPut(convert, buffer, frames * frameBytes) == 0 && PutSilenceTail(convert, wav) &&
         SDL_AudioStreamFlush(convert) == 0;
    int available = ok ? SDL_AudioStreamAvailable(convert) : 0;
    wave->samples.resize(static_cast<std::size_t>(available) / sizeof(std::int16_t));
    if (ok && available > 0) ok = SDL_AudioStreamGet(convert, wave->samples.data(), available) == available;
    // Exactly as long as the file, the silence behind it cut off again.
    std::size_t expected = static_cast<std::size_t>(static_cast<std::uint64_t>(frames) * kMixRate /
                                                    static_cast<std::uint64_t>(wav.freq)) * kMixChannels;
    if (wave->samples.size() > expected) wave->samples.resize(expected);
    SDL_FreeAudioStream(convert);
  }
  SDL_FreeWAV(buffer);
  if (!ok) {
    if (error) *error = path + ": cannot convert its samples: " + SDL_GetError();
    return nullptr;
  }
  return wave;
}

namespace {

bool ReadExactly(IStream* stream, void* buffer, ULONG bytes) {
  ULONG got = 0;
  return SUCCEEDED(stream->Read(buffer, bytes, &got)) && got == bytes;
}

}  // namespace

bool ReadStreamFormat(IStream* stream, StreamFormat* format) {
  if (!stream || !format) return false;
  LARGE_INTEGER zero;
  zero.QuadPart = 0;
  if (FAILED(stream->Seek(zero, STREAM_SEEK_SET, nullptr))) return false;
  std::uint8_t riff[12];
  if (!ReadExactly(stream, riff, sizeof riff)) return false;
  if (std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0) return false;
  std::uint64_t position = 12;
  bool haveFormat = false;
  // Chunks follow one another, each padded to an even size; only "fmt " and "data" matter.
  for (int chunk = 0; chunk < 64; ++chunk) {
    std::uint8_t head[8];
    if (!ReadExactly(stream, head, sizeof head)) return false;
    position += 8;
    std::uint32_t size = Le32(head + 4);
    if (std::memcmp(head, "fmt ", 4) == 0) {
      std::uint8_t fmt[16];
      if (size < sizeof fmt || !ReadExactly(stream, fmt, sizeof fmt)) return false;
      int tag = Le16(fmt), channels = Le16(fmt + 2), bits = Le16(fmt + 14);
      std::uint32_t rate = Le32(fmt + 4);
      if (tag != 1 || bits != 16 || channels < 1 || channels > 2 || rate < kMinRate || rate > kMaxRate) return false;
      format->channels = channels;
      format->rate = static_cast<int>(rate);
      haveFormat = true;
      position += sizeof fmt;
      size -= sizeof fmt;
    } else if (std::memcmp(head, "data", 4) == 0) {
      if (!haveFormat) return false;
      format->dataOffset = position;
      format->dataBytes = size;
      return true;
    }
    std::uint64_t skip = size + (size & 1u);
    if (skip > 0) {
      LARGE_INTEGER move;
      move.QuadPart = static_cast<LONGLONG>(position + skip);
      if (FAILED(stream->Seek(move, STREAM_SEEK_SET, nullptr))) return false;
      position += skip;
    }
  }
  return false;
}

}  // namespace compat
