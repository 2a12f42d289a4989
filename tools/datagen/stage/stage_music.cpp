// The stage music, one seamless loop per family of stages: "stage_a.ogg" (stages 1 to 3, bright
// and bouncy), "stage_b.ogg" (4 to 6, driving, minor), "stage_c.ogg" (the water stages, flowing),
// "stage_d.ogg" (the snow stages, bells) and "stage_e.ogg" (the last stage, urgent brass).
// Each is an A and a B section of eight bars over which the sequencer wraps its tails.
#include <string>
#include <vector>

#include "core/music.h"
#include "core/registry.h"

namespace datagen::stage {
namespace {

// Renders each stage theme to a looping OGG and registers it under its sound path. A Theme holds
// tempo, sixteen chords, a sixteen-bar melody, lead and harmony instruments, a bass pattern and up
// to three drum patterns. Render turns it into a Song with one track per part and encodes the
// mixed result. The melody, chords and patterns each span 16 bars of four beats, the 64-beat loop
// Render sets. A theme is rendered only when its registered callback runs.
struct Theme {
  // The loop is always 64 beats, so 140 bpm gives 64 / 140 minutes, about 27.4 seconds.
  double bpm;
  std::vector<std::string> chords;  // one a bar, 16 bars
  std::string melody;               // half-beat steps, 16 bars
  Instrument lead;
  Instrument harmony;
  ChordStyle harmonyStyle;
  std::string bass;                 // half-beat steps per bar
  std::string kick, snare, hat;     // quarter-beat steps per bar
  // Passed to EncodeOgg as its quality; every theme uses 0.3.
  float quality;
};

Bytes Render(const Theme& t) {
  Song song;
  song.bpm = t.bpm;
  // 64 beats is 16 bars of four: 128 half-beat melody steps and 16 chords of 4 beats each.
  song.lengthBeats = 64;
  song.loop = true;
  AddMelody(song.Add(t.lead, 0.42f, 0.1f), 0, 0.5, t.melody);
  AddChords(song.Add(t.harmony, 0.22f, -0.2f), 0, 4, t.chords, t.harmonyStyle, 4, 0.7f);
  // The bass takes the same chords and 4-beat step as the harmony, played to the theme's bass
  // pattern.
  AddBass(song.Add(Instrument::Bass, 0.5f), 0, 4, t.chords, t.bass);
  // An empty pattern skips that drum track, as the water theme does for its snare; at 0.25 beat a
  // step, a 16-step pattern fills one bar.
  if (!t.kick.empty()) AddDrums(song.Add(Instrument::Kick, 0.6f), 0, 0.25, t.kick, 16);
  if (!t.snare.empty()) AddDrums(song.Add(Instrument::Snare, 0.4f, 0.1f), 0, 0.25, t.snare, 16);
  if (!t.hat.empty()) AddDrums(song.Add(Instrument::HiHat, 0.22f, -0.3f), 0, 0.25, t.hat, 16);
  // The qualified datagen::Render reaches the song renderer; unqualified, the name would find this
  // file's Render(const Theme&).
  return EncodeOgg(datagen::Render(song), 2, song.rate, t.quality);
}

// Each melody bar between | marks holds eight half-beat tokens; the bass pattern has eight steps
// and each drum pattern sixteen.
const Theme kSkyA{
    140,
    {"C", "G", "Am", "F", "C", "G", "F", "G", "F", "G", "Em", "Am", "Dm", "G", "C", "C"},
    "E5 - G5 - C6 - G5 - | D5 - G5 - B5 - G5 - | C5 - E5 - A5 - G5 E5 | F5 - - - A5 - C6 - |"
    "E5 - G5 - C6 - E6 - | D6 - B5 - G5 - - - | A5 - C6 - F5 - A5 - | G5 - - - - - . . |"
    "A5 - G5 - F5 - A5 - | B5 - A5 - G5 - D6 - | B5 - G5 - E5 - G5 - | A5 - - - C6 - A5 - |"
    "F5 - A5 - D6 - C6 - | B5 - D6 - G6 - F6 - | E6 - - - D6 - C6 - | C6 - - - - - . . |",
    Instrument::Lead, Instrument::Pluck, ChordStyle::Stabs, "R.R5R.RO",
    "x.......x.......", "....x.......x...", "x.x.x.x.x.x.x.x.", 0.3f};

const Theme kSkyB{
    150,
    {"Am", "F", "C", "G", "Am", "F", "G", "E", "Dm", "Am", "F", "G", "Dm", "E", "Am", "Am"},
    "A5 . A5 C6 B5 A5 G5 E5 | F5 - A5 - C6 - A5 - | G5 - E5 - C5 - E5 G5 | B5 - - - G5 - - - |"
    "A5 . A5 C6 B5 A5 G5 A5 | F5 - A5 - C6 - D6 - | E6 - D6 - B5 - G5 - | G#5 - - - E5 - - - |"
    "D6 - F6 - E6 - D6 - | C6 - - - A5 - C6 - | A5 - C6 - F6 - E6 - | D6 - B5 - G5 - B5 - |"
    "D6 - F6 - A6 - F6 - | E6 - G#6 - B6 - G#6 - | A6 - - - E6 - C6 - | A5 - - - - - . . |",
    Instrument::Lead, Instrument::Strings, ChordStyle::Held, "RRRRR5RO",
    "x...x...x...x...", "....x.......x..x", "x.xxx.x.x.xxx.x.", 0.3f};

const Theme kWater{
    108,
    {"Dm7", "G", "Dm7", "G", "Fmaj7", "Em7", "Am7", "Am7", "Fmaj7", "C", "Dm7", "Am7", "Gm7", "C7", "Fmaj7", "A7"},
    "D5 - - - F5 - A5 - | B5 - - - A5 - G5 - | A5 - - - F5 - D5 - | E5 - - - - - . . |"
    "F5 - A5 - C6 - B5 - | A5 - G5 - E5 - - - | E5 - G5 - A5 - C6 - | A5 - - - - - . . |"
    "A5 - C6 - E6 - D6 - | C6 - - - G5 - - - | F5 - A5 - D6 - C6 - | A5 - - - E5 - - - |"
    "D5 - F5 - A#5 - A5 - | G5 - - - E5 - C5 - | F5 - A5 - C6 - E6 - | C#6 - - - - - . . |",
    Instrument::SoftLead, Instrument::Pluck, ChordStyle::Arpeggio, "R..5R.3.",
    "x.......x.......", "", "..x...x...x...x.", 0.3f};

const Theme kSnow{
    120,
    {"Em", "C", "G", "D", "Em", "C", "D", "B7", "Am", "Em", "C", "G", "Am", "B7", "Em", "Em"},
    "B5 - E6 - G6 - F#6 - | E6 - - - C6 - - - | D6 - B5 - G5 - B5 - | A5 - - - F#5 - - - |"
    "B5 - E6 - G6 - B6 - | A6 - G6 - E6 - - - | F#6 - D6 - A5 - D6 - | D#6 - - - B5 - - - |"
    "C6 - E6 - A6 - G6 - | G6 - - - E6 - B5 - | C6 - E6 - G6 - E6 - | D6 - - - B5 - G5 - |"
    "A5 - C6 - E6 - C6 - | D#6 - F#6 - B6 - A6 - | G6 - - - F#6 - D#6 - | E6 - - - - - . . |",
    Instrument::Bell, Instrument::Pad, ChordStyle::Held, "R...5...",
    "x.........x.....", "........x.......", "x...x...x...x...", 0.3f};

const Theme kFinal{
    165,
    {"Dm", "Bb", "C", "Dm", "Dm", "Bb", "C", "A7", "Gm", "Dm", "Bb", "A", "Gm", "Dm", "A7", "A7"},
    "D5 - F5 - A5 - D6 - | D6 - C6 - A#5 - F5 - | G5 - E5 - C5 - E5 - | D5 - - - - - A5 . |"
    "D5 - F5 - A5 - D6 - | F6 - E6 - D6 - A#5 - | C6 - - - G5 - C6 - | C#6 - - - E6 - - - |"
    "G5 - A#5 - D6 - G6 - | F6 - - - D6 - A5 - | A#5 - D6 - F6 - D6 - | E6 - - - C#6 - A5 - |"
    "G5 - A#5 - D6 - G6 - | A6 - F6 - D6 - A5 - | C#6 - E6 - A6 - G6 - | E6 - - - C#6 - A5 - |",
    Instrument::Brass, Instrument::Strings, ChordStyle::Stabs, "RRRRRRRR",
    "x...x...x...x.x.", "....x.......x...", "xxxxxxxxxxxxxxxx", 0.3f};

const AssetTable kMusic(AssetKind::Music, {
    {"sound/stage_a.ogg", [] { return Render(kSkyA); }},
    {"sound/stage_b.ogg", [] { return Render(kSkyB); }},
    {"sound/stage_c.ogg", [] { return Render(kWater); }},
    {"sound/stage_d.ogg", [] { return Render(kSnow); }},
    {"sound/stage_e.ogg", [] { return Render(kFinal); }},
});

}  // namespace
}  // namespace datagen::stage
