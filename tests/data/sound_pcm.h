// Reading the generated sounds back as float samples in -1..1 (16-bit PCM WAV and Ogg Vorbis),
// and the level figures the sound checks compare: peak, root mean square, the root mean square
// of the sounding part (a piece of music's level without its silences and dying ring-out), and
// loudness as the root mean square of the loudest short window, so that a click and a long drone
// of like loudness measure alike whatever silence surrounds them.
#pragma once

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace soundcheck {

struct Pcm {
  int channels = 0;
  int rate = 0;
  std::vector<float> samples;  // interleaved
  std::string error;           // empty when the file read as a whole
};

inline std::uint32_t LeAt(const std::vector<std::uint8_t>& b, size_t at, int n) {
  std::uint32_t v = 0;
  for (int i = 0; i < n; ++i) v |= static_cast<std::uint32_t>(b[at + static_cast<size_t>(i)]) << (8 * i);
  return v;
}

// The canonical 44-byte-header PCM WAV that the data tree holds.
inline Pcm ReadWav(const std::string& path) {
  Pcm p;
  std::ifstream in(path, std::ios::binary);
  std::vector<std::uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (b.size() < 44 || std::string(b.begin(), b.begin() + 4) != "RIFF" || LeAt(b, 20, 2) != 1 ||
      LeAt(b, 34, 2) != 16) {
    p.error = "not a 16-bit PCM WAV";
    return p;
  }
  p.channels = static_cast<int>(LeAt(b, 22, 2));
  p.rate = static_cast<int>(LeAt(b, 24, 4));
  const size_t bytes = std::min<size_t>(LeAt(b, 40, 4), b.size() - 44);
  for (size_t i = 0; i + 1 < bytes; i += 2) p.samples.push_back(static_cast<std::int16_t>(LeAt(b, 44 + i, 2)) / 32768.0f);
  return p;
}

inline Pcm ReadOgg(const std::string& path) {
  Pcm p;
  OggVorbis_File vf;
  if (ov_fopen(path.c_str(), &vf) != 0) {
    p.error = "does not open as Ogg Vorbis";
    return p;
  }
  const vorbis_info* info = ov_info(&vf, -1);
  p.channels = info->channels;
  p.rate = static_cast<int>(info->rate);
  char buffer[4096];
  int section = 0;
  for (long got; (got = ov_read(&vf, buffer, sizeof buffer, 0, 2, 1, &section)) != 0;) {
    if (got < 0) {
      p.error = "decoding fails";
      break;
    }
    for (long i = 0; i + 1 < got; i += 2) {
      const auto lo = static_cast<std::uint8_t>(buffer[i]), hi = static_cast<std::uint8_t>(buffer[i + 1]);
      p.samples.push_back(static_cast<std::int16_t>(lo | (hi << 8)) / 32768.0f);
    }
  }
  ov_clear(&vf);
  return p;
}

struct Level {
  double peak = 0;      // largest magnitude
  double rms = 0;       // over the whole file
  double sounding = 0;  // over the 100 ms blocks at or above -40 dBFS
  double loudness = 0;  // root mean square of the loudest 50 ms
};

inline Level Measure(const Pcm& p) {
  Level l;
  double sum = 0;
  for (float v : p.samples) {
    l.peak = std::max(l.peak, static_cast<double>(std::fabs(v)));
    sum += static_cast<double>(v) * v;
  }
  if (p.samples.empty() || p.channels <= 0 || p.rate <= 0) return l;
  l.rms = std::sqrt(sum / static_cast<double>(p.samples.size()));
  const size_t frames = p.samples.size() / static_cast<size_t>(p.channels);
  const size_t window = std::min(frames, static_cast<size_t>(p.rate / 20));
  const size_t hop = std::max<size_t>(1, static_cast<size_t>(p.rate / 1000));
  std::vector<double> energy(frames + 1, 0.0);  // energy[i]: the sum of squares before frame i
  for (size_t f = 0; f < frames; ++f) {
    double e = 0;
    for (int c = 0; c < p.channels; ++c) e += static_cast<double>(p.samples[f * p.channels + c]) * p.samples[f * p.channels + c];
    energy[f + 1] = energy[f] + e;
  }
  for (size_t from = 0; from + window <= frames; from += hop) {
    const double w = std::max(0.0, energy[from + window] - energy[from]);
    l.loudness = std::max(l.loudness, std::sqrt(w / static_cast<double>(window * p.channels)));
  }
  const size_t block = std::max<size_t>(1, static_cast<size_t>(p.rate / 10));
  double kept = 0;
  size_t keptFrames = 0;
  for (size_t from = 0; from < frames; from += block) {
    const size_t to = std::min(frames, from + block);
    const double e = std::max(0.0, energy[to] - energy[from]);
    if (e / static_cast<double>((to - from) * p.channels) >= 1e-4) {
      kept += e;
      keptFrames += to - from;
    }
  }
  if (keptFrames > 0) l.sounding = std::sqrt(kept / static_cast<double>(keptFrames * p.channels));
  return l;
}

}  // namespace soundcheck
