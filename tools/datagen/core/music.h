// The music sequencer and the Ogg Vorbis encoder.
//
// A Song is a tempo, a length in beats and tracks of notes for built-in instruments. Render()
// mixes it to stereo and masters it to the music's level (core/synth_levels.h, core/mastering.h);
// a looping song wraps every tail (note releases, echo, the limiter's look-ahead) round to its
// start, so the last sample leads straight into the first and the file loops seamlessly. A song
// that plays once gets `tailBeats` of ring-out after its length. EncodeOgg() writes Ogg Vorbis with a
// fixed stream serial number and fixed settings, so the bytes are the same on every run.
//
// Writing music:
//   Song song = NewSong(120, 32, true);                           // bpm, length in beats, loops
//   Track& lead = song.Add(Instrument::Lead, 0.5f, 0.1f);         // gain, pan (-1 left .. 1 right)
//   AddMelody(lead, 0, 0.5, "E5 - G5 . A5 - - - | C6 B5 A5 G5 E5 - - .");
//       // one token per step of 0.5 beats: a note, "-" holds the previous one, "." rests,
//       // "|" is ignored (bar lines), chords join notes with "+": "C4+E4+G4"
//   AddChords(song.Add(Instrument::Pad, 0.3f), 0, 4, {"C", "Am", "F", "G7"}, ChordStyle::Held);
//   AddBass(song.Add(Instrument::Bass, 0.6f), 0, 4, {"C", "Am", "F", "G7"}, "R.R5R.RO");
//       // bass steps of half a beat: R root, 5 fifth, O octave, 3 third, "." rest, "-" hold
//   AddDrums(song.Add(Instrument::Kick, 0.8f), 0, 0.25, "x...x...x...x...", 8);  // 8 repeats
//   Bytes ogg = EncodeOgg(Render(song), 2, song.rate, 0.35f);
#pragma once

#include <string>
#include <vector>

#include "core/registry.h"
#include "core/synth.h"

namespace datagen {

enum class Instrument {
  Lead,      // bright saw-square lead with vibrato
  SoftLead,  // mellow triangle-sine lead
  Pad,       // slow, wide detuned pad
  Strings,   // faster pad
  Brass,     // saw with an opening filter
  Bass,      // round synth bass
  Pluck,     // plucked string
  Bell,      // FM bell
  Organ,     // additive organ
  Kick,
  Snare,
  HiHat,
  OpenHat,
  Crash,
  Tom,       // pitched by the note
  Noise,     // filtered noise swell (length by the note)
};

struct Note {
  double beat;    // start
  double length;  // in beats
  int pitch;      // MIDI number, 60 = middle C
  float velocity = 1.0f;
};

struct Track {
  Instrument instrument;
  float gain = 0.5f;
  float pan = 0.0f;
  std::vector<Note> notes;
};

struct Song {
  int rate = 44100;
  double bpm = 120;
  double lengthBeats = 16;
  bool loop = false;
  double tailBeats = 4;      // ring-out kept after the end of a song that plays once
  float echo = 0.18f;        // level of the stereo echo
  double echoBeats = 0.75;   // its delay
  std::vector<Track> tracks;

  Track& Add(Instrument instrument, float gain, float pan = 0.0f);
};

Song NewSong(double bpm, double lengthBeats, bool loop, double tailBeats = 4);

int NoteNumber(const std::string& name);  // "C4" = 60, "F#3", "Bb2"
std::vector<int> ChordNotes(const std::string& symbol, int octave);  // "Am7" in octave 3 ...

enum class ChordStyle { Held, Arpeggio, Stabs };

void AddMelody(Track& t, double startBeat, double stepBeats, const std::string& pattern, float velocity = 1.0f,
               int transpose = 0);
void AddChords(Track& t, double startBeat, double beatsPerChord, const std::vector<std::string>& chords,
               ChordStyle style, int octave = 4, float velocity = 0.8f);
void AddBass(Track& t, double startBeat, double beatsPerChord, const std::vector<std::string>& chords,
             const std::string& stepPattern, int octave = 2, float velocity = 1.0f);
void AddDrums(Track& t, double startBeat, double stepBeats, const std::string& pattern, int repeats = 1,
              int pitch = 45);

// Interleaved stereo.
std::vector<float> Render(const Song& song);
Bytes EncodeOgg(const std::vector<float>& interleaved, int channels, int rate, float quality,
                int serial = 0x42525356);

}  // namespace datagen
