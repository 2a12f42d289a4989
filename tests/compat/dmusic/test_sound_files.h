// Sound files and audio output for the sound tests: WAVE and Ogg Vorbis files written on the
// spot, SDL's disk audio driver set up to record the mix, the recording read back, and the mix
// rendered by the test itself.
#pragma once

#include <SDL.h>
#include <unistd.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "compat/dmusic/mixer.h"

namespace sound_test {

namespace fs = std::filesystem;

// A fresh folder for one test's files.
inline fs::path MakeTempFolder(const std::string& name) {
  fs::path folder = fs::temp_directory_path() / ("brisvane-" + name + "-" + std::to_string(getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

inline void PutLe(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A PCM WAVE file of 8-bit (values 0..255) or 16-bit samples, interleaved.
inline void WriteWavFile(const fs::path& path, int channels, int rate, int bits, const std::vector<int>& samples) {
  int bytesPerSample = bits / 8;
  std::uint32_t dataSize = static_cast<std::uint32_t>(samples.size() * bytesPerSample);
  std::string out = "RIFF";
  PutLe(out, 36 + dataSize, 4);
  out += "WAVEfmt ";
  PutLe(out, 16, 4);
  PutLe(out, 1, 2);
  PutLe(out, static_cast<std::uint32_t>(channels), 2);
  PutLe(out, static_cast<std::uint32_t>(rate), 4);
  PutLe(out, static_cast<std::uint32_t>(rate * channels * bytesPerSample), 4);
  PutLe(out, static_cast<std::uint32_t>(channels * bytesPerSample), 2);
  PutLe(out, static_cast<std::uint32_t>(bits), 2);
  out += "data";
  PutLe(out, dataSize, 4);
  for (int s : samples) PutLe(out, static_cast<std::uint32_t>(s), bytesPerSample);
  std::ofstream(path, std::ios::binary) << out;
}

// An IMA ADPCM WAVE file of silence: `blocks` blocks of 512 bytes per channel, 1,017 sample
// frames each.
inline void WriteImaAdpcmWav(const fs::path& path, int channels, int rate, std::uint32_t blocks) {
  constexpr std::uint32_t kChannelBlock = 512, kBlockFrames = 1017;
  const std::uint32_t blockAlign = kChannelBlock * static_cast<std::uint32_t>(channels);
  const std::uint32_t dataSize = blocks * blockAlign;
  std::string out = "RIFF";
  PutLe(out, 4 + 28 + 12 + 8 + dataSize, 4);
  out += "WAVEfmt ";
  PutLe(out, 20, 4);
  PutLe(out, 0x11, 2);
  PutLe(out, static_cast<std::uint32_t>(channels), 2);
  PutLe(out, static_cast<std::uint32_t>(rate), 4);
  PutLe(out, static_cast<std::uint32_t>(rate) * blockAlign / kBlockFrames, 4);
  PutLe(out, blockAlign, 2);
  PutLe(out, 4, 2);
  PutLe(out, 2, 2);
  PutLe(out, kBlockFrames, 2);
  out += "fact";
  PutLe(out, 4, 4);
  PutLe(out, blocks * kBlockFrames, 4);
  out += "data";
  PutLe(out, dataSize, 4);
  out += std::string(dataSize, '\0');  // each block: predictor 0, step index 0, then zero codes
  std::ofstream(path, std::ios::binary) << out;
}

// A mono 16-bit file at the mixer's rate holding one constant value: its level in the mix is
// that value times the gain, exactly.
inline void WriteConstantWav(const fs::path& path, int value, double seconds) {
  WriteWavFile(path, 1, compat::kMixRate, 16,
               std::vector<int>(static_cast<std::size_t>(seconds * compat::kMixRate), value));
}

inline void WriteBytes(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// An Ogg Vorbis file of `frames` sample frames: a sine of `frequency` Hz at `amplitude` (of
// full scale) on every channel.
inline void WriteOggFile(const fs::path& path, int channels, int rate, long frames, double frequency,
                         double amplitude) {
  vorbis_info info;
  vorbis_info_init(&info);
  vorbis_encode_init_vbr(&info, channels, rate, 0.5f);
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_dsp_state dsp;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block block;
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  ogg_stream_init(&stream, 1234);
  std::ofstream file(path, std::ios::binary);
  auto writePage = [&](const ogg_page& page) {
    file.write(reinterpret_cast<const char*>(page.header), page.header_len);
    file.write(reinterpret_cast<const char*>(page.body), page.body_len);
  };
  ogg_packet header, commentPacket, codebooks;
  vorbis_analysis_headerout(&dsp, &comment, &header, &commentPacket, &codebooks);
  ogg_stream_packetin(&stream, &header);
  ogg_stream_packetin(&stream, &commentPacket);
  ogg_stream_packetin(&stream, &codebooks);
  ogg_page page;
  while (ogg_stream_flush(&stream, &page)) writePage(page);
  const long chunk = 1024;
  long done = 0;
  bool finished = false;
  while (!finished) {
    long n = std::min(chunk, frames - done);
    if (n > 0) {
      float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
      for (long i = 0; i < n; ++i) {
        float v = static_cast<float>(amplitude * std::sin(2 * M_PI * frequency * static_cast<double>(done + i) / rate));
        for (int c = 0; c < channels; ++c) buffer[c][i] = v;
      }
      vorbis_analysis_wrote(&dsp, static_cast<int>(n));
      done += n;
    } else {
      vorbis_analysis_wrote(&dsp, 0);
    }
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
        ogg_stream_packetin(&stream, &packet);
        while (ogg_stream_pageout(&stream, &page)) {
          writePage(page);
          if (ogg_page_eos(&page)) finished = true;
        }
      }
    }
    if (n <= 0 && !finished) {
      while (ogg_stream_flush(&stream, &page)) writePage(page);
      finished = true;
    }
  }
  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
}

// Records the mix into a file through SDL's disk audio driver. `delayMs` is the driver's wait
// per buffer of 1024 frames (23 ms of sound): 0 runs flat out, -1 keeps real time.
inline void UseDiskAudio(const fs::path& output, int delayMs) {
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
  if (delayMs >= 0)
    setenv("SDL_DISKAUDIODELAY", std::to_string(delayMs).c_str(), 1);
  else
    unsetenv("SDL_DISKAUDIODELAY");
}

// Waits until the mixer has produced `frame` frames; false after a long while.
inline bool WaitForClock(std::uint64_t frame) {
  auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (compat::Mixer::Instance().Clock() < frame) {
    if (std::chrono::steady_clock::now() > limit) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

inline std::uint64_t Seconds(double s) { return static_cast<std::uint64_t>(s * compat::kMixRate); }

// The recorded mix: interleaved stereo 16-bit frames from the moment the device opened.
struct Recording {
  std::vector<std::int16_t> samples;

  static Recording Read(const fs::path& path) {
    Recording r;
    std::ifstream file(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    r.samples.resize(bytes.size() / 2);
    for (std::size_t i = 0; i < r.samples.size(); ++i)
      r.samples[i] = static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[2 * i]) |
                                               static_cast<std::uint8_t>(bytes[2 * i + 1]) << 8);
    return r;
  }
  std::uint64_t Frames() const { return samples.size() / 2; }
  int Left(std::uint64_t frame) const { return samples.at(2 * frame); }
  int Right(std::uint64_t frame) const { return samples.at(2 * frame + 1); }
  // Root mean square of the left channel over [from, from + count).
  double Rms(std::uint64_t from, std::uint64_t count) const {
    double sum = 0;
    for (std::uint64_t f = from; f < from + count; ++f) sum += static_cast<double>(Left(f)) * Left(f);
    return std::sqrt(sum / static_cast<double>(count));
  }
  // The first frame at or after `from` whose left sample is not 0; Frames() when none.
  std::uint64_t FirstSound(std::uint64_t from) const {
    for (std::uint64_t f = from; f < Frames(); ++f)
      if (Left(f) != 0) return f;
    return Frames();
  }
};

// The mixer opened offline (Mixer::SetOfflineForTesting) and driven by the test: renders the mix
// up to the mixer's clock `frame` onto the end of `mix`, which holds the output from the moment
// the mixer opened, in buffers of 1024 frames as a device takes them. False when the mixer is not
// open offline.
inline bool RenderTo(std::uint64_t frame, Recording& mix) {
  compat::Mixer& mixer = compat::Mixer::Instance();
  if (mix.Frames() != mixer.Clock()) return false;
  while (mixer.Clock() < frame) {
    const auto frames = static_cast<std::size_t>(std::min<std::uint64_t>(1024, frame - mixer.Clock()));
    const std::size_t have = mix.samples.size();
    mix.samples.resize(have + frames * 2);
    mixer.Render(mix.samples.data() + have, frames);
    if (mixer.Clock() != mix.Frames()) return false;
  }
  return true;
}

inline double Decibels(double ratio) { return 20.0 * std::log10(ratio); }

}  // namespace sound_test
