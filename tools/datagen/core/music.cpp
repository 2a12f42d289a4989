/*
 * Turns a Song (tracks of notes, each track with an instrument, gain and pan) into mastered
 * interleaved stereo float PCM, and encodes such PCM as Ogg Vorbis. The pattern helpers
 * (AddMelody, AddChords, AddBass, AddDrums) read short text notations and append Note values to a
 * Track. Render then synthesises every note with Drum or Voice, pans it into two mix buses, adds
 * an optional ping-pong echo and a closing fade, and hands the result to Mastered. EncodeOgg is
 * the last step; its output depends only on its arguments.
 */
#include "core/music.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "core/mastering.h"

namespace datagen {
namespace {

constexpr double kTwoPi = 6.283185307179586;

// MIDI numbering: note 69 is 440 Hz and every 12 steps double the frequency, so 81 gives 880 Hz
// and 57 gives 220 Hz.
float MidiToHz(double pitch) { return static_cast<float>(440.0 * std::pow(2.0, (pitch - 69.0) / 12.0)); }

// One drum hit of fixed length per kind; only the Tom branch uses hz. The noise is drawn from an
// Rng built from seed, and velocity scales the whole hit at the end.
Samples Drum(Instrument kind, float hz, float velocity, int rate, std::uint32_t seed) {
  Rng rng(seed);
  auto len = [&](float s) { return static_cast<size_t>(s * static_cast<float>(rate)); };
  Samples s;
  switch (kind) {
    case Instrument::Kick: {
      s.resize(len(0.35f));
      double phase = 0;
      for (size_t i = 0; i < s.size(); ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(rate);
        // The kick's pitch starts at 155 Hz and falls towards 45 Hz. Phase is accumulated sample
        // by sample rather than computed as sin(2πft), so the glide never jumps. The first 4 ms
        // also carry a noise click that fades linearly to nothing.
        const float f = 45.0f + 110.0f * std::exp(-t * 30.0f);
        phase += f / rate;
        s[i] = static_cast<float>(std::sin(kTwoPi * phase)) * std::exp(-t * 9.0f) +
               (t < 0.004f ? rng.Signed() * 0.4f * (1 - t / 0.004f) : 0.0f);
      }
      break;
    }
    case Instrument::Snare: {
      s.resize(len(0.25f));
      Samples noise(s.size());
      for (float& v : noise) v = rng.Signed();
      HighPass(noise, rate, 1200);
      double phase = 0;
      for (size_t i = 0; i < s.size(); ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(rate);
        phase += 185.0 / rate;
        s[i] = noise[i] * std::exp(-t * 18.0f) * 0.9f + static_cast<float>(std::sin(kTwoPi * phase)) * std::exp(-t * 25.0f) * 0.6f;
      }
      break;
    }
    case Instrument::HiHat:
    case Instrument::OpenHat:
    case Instrument::Crash: {
      // Decay rate per second and length: HiHat 45 over 0.08 s, OpenHat 9 over 0.4 s, Crash 2.5
      // over 1.8 s.
      const float decay = kind == Instrument::HiHat ? 45.0f : (kind == Instrument::OpenHat ? 9.0f : 2.5f);
      s.resize(len(kind == Instrument::Crash ? 1.8f : (kind == Instrument::OpenHat ? 0.4f : 0.08f)));
      for (float& v : s) v = rng.Signed();
      HighPass(s, rate, 6500);
      HighPass(s, rate, 5000);
      for (size_t i = 0; i < s.size(); ++i) s[i] *= std::exp(-static_cast<float>(i) / rate * decay) * 1.6f;
      break;
    }
    case Instrument::Tom:
    default: {
      s.resize(len(0.4f));
      double phase = 0;
      for (size_t i = 0; i < s.size(); ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(rate);
        // The tom starts at 1.6 × hz and settles onto hz within a few tens of milliseconds.
        phase += hz * (1.0f + 0.6f * std::exp(-t * 20.0f)) / rate;
        s[i] = static_cast<float>(std::sin(kTwoPi * phase)) * std::exp(-t * 8.0f);
      }
      break;
    }
  }
  for (float& v : s) v *= velocity;
  return s;
}

// A pitched note lasts `seconds` plus an instrument-specific release tail. For example, a 0.5 s
// Pad note at 44100 Hz takes (0.5 + 0.9) × 44100 = 61740 samples. Brass, Bass and Organ keep the
// 0.08 s default. Drum kinds reach the default branch and return Drum's result unscaled by the
// velocity step below.
Samples Voice(Instrument kind, float hz, float seconds, float velocity, int rate, std::uint32_t seed) {
  Rng rng(seed);
  float release = 0.08f;
  switch (kind) {
    case Instrument::Pad: release = 0.9f; break;
    case Instrument::Strings: release = 0.4f; break;
    case Instrument::Bell: release = 1.2f; break;
    case Instrument::Pluck: release = 0.6f; break;
    case Instrument::Lead: case Instrument::SoftLead: release = 0.15f; break;
    case Instrument::Noise: release = 0.3f; break;
    default: break;
  }
  const size_t n = static_cast<size_t>((seconds + release) * static_cast<float>(rate));
  Samples s(n, 0.0f);
  const float r = static_cast<float>(rate);
  switch (kind) {
    case Instrument::Lead:
    case Instrument::SoftLead: {
      const Envelope env = kind == Instrument::Lead ? Envelope{0.01f, 0.15f, 0.75f, release} : Envelope{0.03f, 0.2f, 0.8f, release};
      double p1 = 0, p2 = 0;
      for (size_t i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / r;
        // Vibrato of ±0.6 % at 5.5 Hz. It is absent for the first 0.2 s and fades in fully by
        // about 0.53 s, where (t − 0.2) × 3 reaches 1.
        const float vib = 1.0f + 0.006f * std::min(1.0f, std::max(0.0f, (t - 0.2f) * 3)) * std::sin(2 * 3.14159f * 5.5f * t);
        p1 += hz * vib / r;
        // The second oscillator runs 0.4 % sharp, which makes the two beat against each other.
        p2 += hz * vib * 1.004f / r;
        float v;
        if (kind == Instrument::Lead)
          v = 0.5f * Oscillator(Wave::Saw, p1, rng) + 0.35f * Oscillator(Wave::Square, p2, rng);
        else
          v = 0.7f * Oscillator(Wave::Triangle, p1, rng) + 0.3f * static_cast<float>(std::sin(kTwoPi * p2 * 2)) * 0.3f;
        s[i] = v * EnvelopeAt(env, t, seconds);
      }
      // The cutoff is six times the pitch, capped at 9000 Hz; an A4 at 440 Hz gets 2640 Hz.
      if (kind == Instrument::Lead) SweepLowPass(s, rate, 1.2f, [&](float) { return std::min(9000.0f, hz * 6.0f); });
      break;
    }
    case Instrument::Pad:
    case Instrument::Strings: {
      const Envelope env = kind == Instrument::Pad ? Envelope{0.35f, 0.5f, 0.85f, release} : Envelope{0.12f, 0.3f, 0.85f, release};
      // Three saws detuned slightly flat, exact and sharp, each starting at a random phase. The
      // 0.33 factor keeps their sum near one saw's level.
      const float det[3] = {0.996f, 1.0f, 1.0045f};
      double ph[3] = {rng.Uniform(), rng.Uniform(), rng.Uniform()};
      for (size_t i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / r;
        float v = 0;
        for (int k = 0; k < 3; ++k) {
          ph[k] += hz * det[k] / r;
          v += Oscillator(Wave::Saw, ph[k], rng);
        }
        s[i] = v * 0.33f * EnvelopeAt(env, t, seconds);
      }
      SweepLowPass(s, rate, 0.8f, [&](float) { return std::min(6000.0f, hz * (kind == Instrument::Pad ? 3.0f : 5.0f)); });
      break;
    }
    case Instrument::Brass: {
      double p = 0;
      const Envelope env{0.03f, 0.2f, 0.8f, release};
      for (size_t i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / r;
        p += hz / r;
        s[i] = Oscillator(Wave::Saw, p, rng) * EnvelopeAt(env, t, seconds);
      }
      // The brass cutoff climbs from 1.5 × hz to about 6.6 × hz at 1/12 s (where t × 12 reaches
      // 1), then sinks back towards 1.5 × hz.
      SweepLowPass(s, rate, 1.5f, [&](float t) { return hz * (1.5f + 6.0f * std::min(1.0f, t * 12.0f) * std::exp(-t * 2.0f)); });
      break;
    }
    case Instrument::Bass: {
      double p = 0;
      const Envelope env{0.005f, 0.2f, 0.7f, release};
      for (size_t i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / r;
        p += hz / r;
        s[i] = (0.6f * Oscillator(Wave::Saw, p, rng) + 0.6f * static_cast<float>(std::sin(kTwoPi * p))) *
               EnvelopeAt(env, t, seconds);
      }
      // The bass cutoff opens at 10 × hz and closes towards 2 × hz, giving each note a plucked
      // attack.
      SweepLowPass(s, rate, 1.3f, [&](float t) { return hz * (2.0f + 8.0f * std::exp(-t * 12.0f)); });
      break;
    }
    case Instrument::Pluck: {
      // Karplus-Strong string.
      const size_t period = std::max<size_t>(2, static_cast<size_t>(r / hz));
      std::vector<float> line(period);
      for (float& v : line) v = rng.Signed();
      float last = 0;
      for (size_t i = 0; i < n; ++i) {
        const size_t k = i % period;
        const float v = line[k];
        // Averaging each sample with its neighbour and scaling by 0.996 damps high partials
        // fastest, so the string darkens as it decays. After `seconds`, a linear fade over the
        // release silences it.
        const float next = 0.5f * (v + last) * 0.996f;
        last = v;
        line[k] = next;
        const float t = static_cast<float>(i) / r;
        s[i] = v * (t < seconds ? 1.0f : std::max(0.0f, 1.0f - (t - seconds) / release));
      }
      break;
    }
    case Instrument::Bell: {
      double pc = 0, pm = 0;
      for (size_t i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / r;
        pm += hz * 3.5 / r;
        pc += hz / r;
        // FM bell: the modulator runs at 3.5 × hz and the index decays from 2.5, so the clang
        // fades to a purer tone. The min term ramps the attack in over 2 ms.
        const float index = 2.5f * std::exp(-t * 4.0f);
        s[i] = static_cast<float>(std::sin(kTwoPi * pc + index * std::sin(kTwoPi * pm))) * std::exp(-t * 2.2f) *
               std::min(1.0f, t * 500);
      }
      break;
    }
    case Instrument::Organ: {
      double p = 0;
      const Envelope env{0.01f, 0.05f, 0.9f, release};
      for (size_t i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / r;
        p += hz / r;
        s[i] = static_cast<float>(0.6 * std::sin(kTwoPi * p) + 0.3 * std::sin(kTwoPi * 2 * p) + 0.15 * std::sin(kTwoPi * 4 * p)) *
               EnvelopeAt(env, t, seconds);
      }
      break;
    }
    case Instrument::Noise: {
      // The noise swell's attack takes 60 % of the note. Its filter opens from 400 Hz to 5400 Hz
      // over the note, or over 0.01 s for very short notes.
      const Envelope env{seconds * 0.6f, 0.1f, 0.8f, release};
      for (size_t i = 0; i < n; ++i) s[i] = rng.Signed() * EnvelopeAt(env, static_cast<float>(i) / r, seconds);
      SweepLowPass(s, rate, 2.0f, [&](float t) { return 400.0f + 5000.0f * std::min(1.0f, t / std::max(0.01f, seconds)); });
      break;
    }
    default:
      return Drum(kind, hz, velocity, rate, seed);
  }
  for (float& v : s) v *= velocity;
  return s;
}

// Render uses this test to send a note to Drum, which ignores the note length, rather than to
// Voice.
bool IsDrum(Instrument i) {
  return i == Instrument::Kick || i == Instrument::Snare || i == Instrument::HiHat || i == Instrument::OpenHat ||
         i == Instrument::Crash || i == Instrument::Tom;
}

// A bar sign '|' only separates tokens, so "C4 - | E4 ." gives C4, -, E4 and . as four tokens.
std::vector<std::string> Tokens(const std::string& pattern) {
  std::string spaced = pattern;
  std::replace(spaced.begin(), spaced.end(), '|', ' ');
  std::istringstream in(spaced);
  std::vector<std::string> out;
  std::string t;
  while (in >> t)
    out.push_back(t);
  return out;
}

// Reads one letter, upper-cased so "b" is accepted as B, then any run of '#' (+1) and 'b' (−1),
// and leaves pos after them. "Bb" gives 10 and "Cb" gives −1. Throws when no note letter is at
// pos.
int PitchClass(const std::string& s, size_t& pos) {
  static const std::map<char, int> base{{'C', 0}, {'D', 2}, {'E', 4}, {'F', 5}, {'G', 7}, {'A', 9}, {'B', 11}};
  if (pos >= s.size() || !base.count(static_cast<char>(std::toupper(static_cast<unsigned char>(s[pos])))))
    throw std::runtime_error("bad note name: " + s);
  int pc = base.at(static_cast<char>(std::toupper(static_cast<unsigned char>(s[pos++]))));
  while (pos < s.size() && (s[pos] == '#' || s[pos] == 'b')) pc += s[pos++] == '#' ? 1 : -1;
  return pc;
}

}  // namespace

// The reference points into `tracks`, so a later Add may reallocate the vector and leave an
// earlier reference dangling.
Track& Song::Add(Instrument instrument, float gain, float pan) {
  tracks.push_back(Track{instrument, gain, pan, {}});
  return tracks.back();
}

Song NewSong(double bpm, double lengthBeats, bool loop, double tailBeats) {
  Song s;
  s.bpm = bpm;
  s.lengthBeats = lengthBeats;
  s.loop = loop;
  s.tailBeats = tailBeats;
  return s;
}

// MIDI octave numbering: C4 is 12 × 5 + 0 = 60, A4 is 69 and Eb3 is 51. std::stoi throws when no
// number follows the name.
int NoteNumber(const std::string& name) {
  size_t pos = 0;
  const int pc = PitchClass(name, pos);
  if (pos >= name.size()) throw std::runtime_error("note without octave: " + name);
  return 12 * (std::stoi(name.substr(pos)) + 1) + pc;
}

// The root is placed in the given octave and the quality suffix picks the intervals. For example,
// "Am7" in octave 3 gives 57, 60, 64 and 67; an empty suffix gives a major triad.
std::vector<int> ChordNotes(const std::string& symbol, int octave) {
  size_t pos = 0;
  const int root = 12 * (octave + 1) + PitchClass(symbol, pos);
  const std::string q = symbol.substr(pos);
  std::vector<int> iv;
  if (q == "" ) iv = {0, 4, 7};
  else if (q == "m") iv = {0, 3, 7};
  else if (q == "7") iv = {0, 4, 7, 10};
  else if (q == "m7") iv = {0, 3, 7, 10};
  else if (q == "maj7") iv = {0, 4, 7, 11};
  else if (q == "sus4") iv = {0, 5, 7};
  else if (q == "sus2") iv = {0, 2, 7};
  else if (q == "dim") iv = {0, 3, 6};
  else if (q == "aug") iv = {0, 4, 8};
  else if (q == "add9") iv = {0, 4, 7, 14};
  else if (q == "m9") iv = {0, 3, 7, 10, 14};
  else if (q == "5") iv = {0, 7, 12};
  else throw std::runtime_error("unknown chord: " + symbol);
  std::vector<int> out;
  for (int i : iv) out.push_back(root + i);
  return out;
}

// Each token takes one step. "-" lengthens every note of the last struck group by a step, "." is a
// rest that also ends the hold, and anything else is a note or a '+'-joined chord such as "C4+E4".
// For example, "C4 - - E4" with step 0.5 from beat 0 gives C4 at 0 lasting 1.5 and E4 at 1.5.
void AddMelody(Track& t, double start, double step, const std::string& pattern, float velocity, int transpose) {
  std::vector<Note*> open;
  double beat = start;
  for (const std::string& tok : Tokens(pattern)) {
    if (tok == "-") {
      for (Note* n : open) n->length += step;
    } else if (tok == ".") {
      open.clear();
    } else {
      open.clear();
      std::vector<std::string> parts;
      size_t a = 0;
      // Splits the token on '+'. Using a <= size always yields a final part, so "C4+" gives an
      // empty name, which makes NoteNumber throw.
      while (a <= tok.size()) {
        size_t b = tok.find('+', a);
        if (b == std::string::npos) b = tok.size();
        parts.push_back(tok.substr(a, b - a));
        a = b + 1;
      }
      const size_t first = t.notes.size();
      for (const auto& p : parts) t.notes.push_back(Note{beat, step, NoteNumber(p) + transpose, velocity});
      for (size_t i = first; i < t.notes.size(); ++i) open.push_back(&t.notes[i]);
    }
    beat += step;
    // Pointers stay valid: no insertion happens between holds of the same token group.
  }
}

// Each symbol takes `per` beats and "." leaves its span silent. Held sounds every chord tone for
// the whole span. Stabs hits the chord on the off-beat (+0.5) of each whole beat for 0.35 beats.
// The arpeggio style steps in half beats through tones 0,1,2,3,2,1, and a triad gains its root an
// octave up as a fourth tone, so "C" in octave 4 over 2 beats plays 60, 64, 67, 72. The 1e-9
// margin keeps rounding from adding an extra step.
void AddChords(Track& t, double start, double per, const std::vector<std::string>& chords, ChordStyle style,
               int octave, float velocity) {
  double beat = start;
  for (const std::string& c : chords) {
    if (c != ".") {
      const auto notes = ChordNotes(c, octave);
      if (style == ChordStyle::Held) {
        for (int p : notes) t.notes.push_back(Note{beat, per, p, velocity});
      } else if (style == ChordStyle::Stabs) {
        for (double b = 0; b < per - 1e-9; b += 1.0)
          for (int p : notes) t.notes.push_back(Note{beat + b + 0.5, 0.35, p, velocity});
      } else {
        const int order[] = {0, 1, 2, 3, 2, 1};
        std::vector<int> arp = notes;
        if (arp.size() < 4) arp.push_back(notes[0] + 12);
        int k = 0;
        for (double b = 0; b < per - 1e-9; b += 0.5, ++k)
          t.notes.push_back(Note{beat + b, 0.45, arp[static_cast<size_t>(order[k % 6]) % arp.size()], velocity});
      }
    }
    beat += per;
  }
}

// `steps` is read cyclically, one character per half beat, restarting at its first character for
// each chord. '-' lengthens the previous note and does nothing at a chord's start. '.' rests; '5'
// plays the fifth, '3' the chord's second tone, 'O' the octave, 'L' a fourth below the root, and
// any other character the root.
void AddBass(Track& t, double start, double per, const std::vector<std::string>& chords, const std::string& steps,
             int octave, float velocity) {
  double beat = start;
  for (const std::string& c : chords) {
    if (c == ".") {
      beat += per;
      continue;
    }
    const auto notes = ChordNotes(c, octave);
    Note* open = nullptr;
    double b = 0;
    for (size_t k = 0; b < per - 1e-9; ++k, b += 0.5) {
      const char s = steps[k % steps.size()];
      if (s == '-') {
        if (open) open->length += 0.5;
        continue;
      }
      if (s == '.') {
        open = nullptr;
        continue;
      }
      int p = notes[0];
      if (s == '5') p = notes[0] + 7;
      if (s == '3') p = notes[1];
      if (s == 'O') p = notes[0] + 12;
      if (s == 'L') p = notes[0] - 5;
      t.notes.push_back(Note{beat + b, 0.45, p, velocity});
      open = &t.notes.back();
    }
    beat += per;
  }
}

// Every character other than a space or '|' takes one step: 'X' hits at 1.0, 'x' at 0.85, 'o' at
// 0.45, and anything else is a rest. `pitch` is the MIDI note given to the drum, which only the
// Tom uses.
void AddDrums(Track& t, double start, double step, const std::string& pattern, int repeats, int pitch) {
  double beat = start;
  for (int r = 0; r < repeats; ++r)
    for (char c : pattern) {
      if (c == ' ' || c == '|') continue;
      if (c == 'x' || c == 'X') t.notes.push_back(Note{beat, step, pitch, c == 'X' ? 1.0f : 0.85f});
      if (c == 'o') t.notes.push_back(Note{beat, step, pitch, 0.45f});
      beat += step;
    }
}

std::vector<float> Render(const Song& song) {
  const double secPerBeat = 60.0 / song.bpm;
  // At 120 bpm, 64 beats at 44100 Hz give 0.5 × 64 × 44100 = 1411200 frames. A non-looping song
  // adds tailBeats of ring-out after the body.
  const size_t body = static_cast<size_t>(std::llround(song.lengthBeats * secPerBeat * song.rate));
  const size_t total = song.loop ? body : body + static_cast<size_t>(song.tailBeats * secPerBeat * song.rate);
  std::vector<float> left(total, 0.0f), right(total, 0.0f);
  // Each note takes the next seed, in track and note order, so notes with equal settings still
  // differ in their noise.
  std::uint32_t seed = 7;
  for (const Track& track : song.tracks) {
    // Equal-power panning: pan −1 gives left 1.414 and right 0, and pan 0 gives about 1.0 on each
    // side, keeping a centred track at its own level.
    const float pl = std::cos((track.pan + 1.0f) * 0.25f * 3.14159265f) * 1.4142f;
    const float pr = std::sin((track.pan + 1.0f) * 0.25f * 3.14159265f) * 1.4142f;
    for (const Note& note : track.notes) {
      ++seed;
      const size_t at = static_cast<size_t>(std::llround(note.beat * secPerBeat * song.rate));
      const float hz = MidiToHz(note.pitch);
      const Samples v = IsDrum(track.instrument)
                            ? Drum(track.instrument, hz, note.velocity, song.rate, seed)
                            : Voice(track.instrument, hz, static_cast<float>(note.length * secPerBeat), note.velocity,
                                    song.rate, seed);
      for (size_t i = 0; i < v.size(); ++i) {
        size_t k = at + i;
        // Sound running past the end is cut off in a non-looping song. In a looping song it wraps
        // onto the start, so ring-outs cross the loop point.
        if (k >= total) {
          if (!song.loop) break;
          k %= total;
        }
        left[k] += v[i] * track.gain * pl;
        right[k] += v[i] * track.gain * pr;
      }
    }
  }
  // Ping-pong echo; a looping song runs it round twice so that its start hears its end.
  if (song.echo > 0) {
    // bl and br are delay rings of d samples. The mono mix enters the left line, the left echo
    // feeds the right line, and the right echo feeds back into the left. Each hop is scaled by
    // 0.45 and dulled by a one-pole low-pass, so repeats alternate sides and fade.
    const size_t d = std::max<size_t>(1, static_cast<size_t>(song.echoBeats * secPerBeat * song.rate));
    std::vector<float> bl(d, 0.0f), br(d, 0.0f);
    std::vector<float> outL = left, outR = right;
    const int passes = song.loop ? 2 : 1;
    float lpL = 0, lpR = 0;
    size_t w = 0;
    for (int pass = 0; pass < passes; ++pass) {
      for (size_t i = 0; i < total; ++i) {
        const float el = bl[w], er = br[w];
        lpL += 0.35f * (el - lpL);
        lpR += 0.35f * (er - lpR);
        bl[w] = (left[i] + right[i]) * 0.5f + lpR * 0.45f;
        br[w] = lpL * 0.45f;
        w = (w + 1) % d;
        // Output is written only on the last pass; in a loop, the first pass fills the delay lines
        // with the song's end.
        if (pass == passes - 1) {
          outL[i] = left[i] + lpL * song.echo;
          outR[i] = right[i] + lpR * song.echo;
        }
      }
    }
    left.swap(outL);
    right.swap(outR);
  }
  std::vector<float> out(total * 2);
  for (size_t i = 0; i < total; ++i) {
    out[2 * i] = left[i];
    out[2 * i + 1] = right[i];
  }
  if (!song.loop) {
    // A short fade at the very end of the ring-out.
    const size_t fade = std::min(total, static_cast<size_t>(song.rate / 4));
    for (size_t i = 0; i < fade; ++i) {
      const float k = static_cast<float>(i) / static_cast<float>(fade);
      out[2 * (total - 1 - i)] *= k;
      out[2 * (total - 1 - i) + 1] *= k;
    }
  }
  // The loop flag lets the limiter treat the piece as a circle.
  return Mastered(std::move(out), 2, song.rate, song.loop, kMusicLevel);
}

// quality goes straight to libvorbis VBR mode and serial becomes the Ogg stream's serial number.
// The three header packets are flushed onto their own pages before any audio, as the Vorbis Ogg
// mapping requires.
Bytes EncodeOgg(const std::vector<float>& pcm, int channels, int rate, float quality, int serial) {
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, channels, rate, quality) != 0) {
    vorbis_info_clear(&vi);
    throw std::runtime_error("vorbis encoder refuses the settings");
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, serial);
  Bytes out;
  auto emit = [&](const ogg_page& og) {
    out.insert(out.end(), og.header, og.header + og.header_len);
    out.insert(out.end(), og.body, og.body + og.body_len);
  };
  ogg_packet header, comment, code;
  vorbis_analysis_headerout(&vd, &vc, &header, &comment, &code);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comment);
  ogg_stream_packetin(&os, &code);
  ogg_page og;
  while (ogg_stream_flush(&os, &og) != 0) emit(og);

  // channels must be positive. Empty pcm ends the stream at once, so the output holds the headers
  // and an end-of-stream marker.
  const size_t frames = pcm.size() / static_cast<size_t>(channels);
  size_t pos = 0;
  bool eos = false;
  while (!eos) {
    // Audio is de-interleaved into libvorbis's per-channel buffers, at most 4096 frames at a time.
    const size_t chunk = std::min<size_t>(4096, frames - pos);
    if (chunk == 0) {
      // Writing zero frames tells libvorbis the input is over; the blocks it still drains then
      // carry the end-of-stream flag.
      vorbis_analysis_wrote(&vd, 0);
    } else {
      float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(chunk));
      for (size_t i = 0; i < chunk; ++i)
        for (int c = 0; c < channels; ++c) buf[c][i] = pcm[(pos + i) * static_cast<size_t>(channels) + static_cast<size_t>(c)];
      vorbis_analysis_wrote(&vd, static_cast<int>(chunk));
      pos += chunk;
    }
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet op;
      while (vorbis_bitrate_flushpacket(&vd, &op)) {
        ogg_stream_packetin(&os, &op);
        while (!eos && ogg_stream_pageout(&os, &og) != 0) {
          emit(og);
          if (ogg_page_eos(&og)) eos = true;
        }
      }
    }
    // If no page bearing end-of-stream came out after the end of input, a flush pushes the last
    // partial page so the file is complete.
    if (chunk == 0 && !eos) {
      while (ogg_stream_flush(&os, &og) != 0) emit(og);
      eos = true;
    }
  }
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return out;
}

}  // namespace datagen
