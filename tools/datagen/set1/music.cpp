// The music of the screens (data/sound/*.ogg): stereo, 44,100 Hz, Ogg Vorbis. Pieces that the
// game loops (the maker jingle, the noise burst, the title theme) join seamlessly; the others
// ring out and end within the time their screen gives them.
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "core/mastering.h"
#include "core/music.h"
#include "core/registry.h"

namespace datagen {
namespace {

constexpr float kQuality = 0.3f;

Bytes Encode(const Song& s) { return EncodeOgg(Render(s), 2, s.rate, kQuality); }

void Drums(Song& song, double start, int bars, const std::string& kick, const std::string& snare,
           const std::string& hat, float level = 1.0f) {
  AddDrums(song.Add(Instrument::Kick, 0.9f * level), start, 0.25, kick, bars);
  AddDrums(song.Add(Instrument::Snare, 0.55f * level, 0.05f), start, 0.25, snare, bars);
  AddDrums(song.Add(Instrument::HiHat, 0.25f * level, 0.3f), start, 0.25, hat, bars);
}

// The maker's jingle: a glassy bell motif over soft chords, 12 beats that repeat.
Bytes MakerJingle() {
  Song s = NewSong(120, 12, true);
  AddMelody(s.Add(Instrument::Bell, 0.5f, 0.2f), 0, 0.5,
            "C6 E6 G6 C7 - - B6 G6 | A6 - F6 - C6 - . . | D6 G6 B6 D7 - - . .");
  AddMelody(s.Add(Instrument::Bell, 0.2f, -0.4f), 0.75, 0.5,
            "C6 E6 G6 C7 - - B6 G6 | A6 - F6 - C6 - . . | D6 G6 B6 D7 - -", 0.7f);
  AddChords(s.Add(Instrument::Pad, 0.35f), 0, 4, {"Cmaj7", "Fmaj7", "Gsus4"}, ChordStyle::Held, 4, 0.7f);
  AddBass(s.Add(Instrument::Bass, 0.4f), 0, 4, {"C", "F", "G"}, "R-------");
  return Encode(s);
}

// Static: a noise burst with a crackle, 1.5 s; noise has no start or end to match, and its
// slow wobble completes whole cycles, so it loops without a seam.
Bytes NoiseBurst() {
  const int rate = 44100;
  const size_t n = static_cast<size_t>(1.5 * rate);
  Rng rng(77);
  std::vector<float> pcm(2 * n);
  float lpL = 0, lpR = 0;
  for (size_t i = 0; i < n; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(n);
    const float wobble = 0.75f + 0.25f * std::sin(2 * 3.14159265f * 6 * t);
    const float crackle = rng.Uniform() < 0.002f ? rng.Signed() : 0.0f;
    lpL += 0.5f * (rng.Signed() - lpL);
    lpR += 0.5f * (rng.Signed() - lpR);
    pcm[2 * i] = (lpL * wobble + crackle) * 0.45f;
    pcm[2 * i + 1] = (lpR * wobble + crackle) * 0.45f;
  }
  return EncodeOgg(Mastered(std::move(pcm), 2, rate, true, kMusicLevel), 2, rate, kQuality);
}

// The opening: mysterious, then gathering, then bold; 64 beats at 96 and a short ring-out.
Bytes Opening() {
  Song s = NewSong(96, 64, false, 2.5);
  const std::vector<std::string> a{"Am", "F", "C", "G"};
  AddChords(s.Add(Instrument::Pad, 0.4f), 0, 4, {"Am", "F", "C", "G", "Am", "F", "C", "G"}, ChordStyle::Held, 4, 0.8f);
  AddMelody(s.Add(Instrument::Bell, 0.35f, 0.3f), 0, 1, "A5 - - - E6 - - - | C6 - - - B5 - - - | A5 - - - E6 - - - | G6 - - - D6 - - -");
  AddChords(s.Add(Instrument::Pluck, 0.3f, -0.3f), 16, 4, a, ChordStyle::Arpeggio, 4, 0.7f);
  AddMelody(s.Add(Instrument::SoftLead, 0.5f, 0.1f), 16, 0.5,
            "E5 - - - A5 - B5 - | C6 - - - B5 - A5 - | G5 - - - E5 - - - | D5 - - - - - - -");
  AddBass(s.Add(Instrument::Bass, 0.45f), 16, 4, a, "R---R-5-");
  // Gathering: drums come in.
  const std::vector<std::string> c{"F", "G", "Em", "Am"};
  AddChords(s.Add(Instrument::Strings, 0.35f), 32, 4, c, ChordStyle::Held, 4, 0.8f);
  AddMelody(s.Add(Instrument::SoftLead, 0.55f, 0.1f), 32, 0.5,
            "A5 - C6 - E6 - - - | D6 - C6 - B5 - G5 - | B5 - - - G5 - E5 - | A5 - - - - - - -");
  AddBass(s.Add(Instrument::Bass, 0.5f), 32, 4, c, "R.R.5.O.");
  Drums(s, 32, 4, "x.......x.x.....", "....x.......x...", "x.x.x.x.x.x.x.x.", 0.8f);
  // Bold: the brass theme over the full band, ending on a held chord.
  const std::vector<std::string> d{"F", "G", "C", "C"};
  AddChords(s.Add(Instrument::Strings, 0.35f), 48, 4, d, ChordStyle::Held, 4, 0.9f);
  AddChords(s.Add(Instrument::Brass, 0.3f, -0.2f), 48, 4, {"F", "G", "C"}, ChordStyle::Stabs, 4, 0.8f);
  AddMelody(s.Add(Instrument::Lead, 0.45f, 0.1f), 48, 0.5,
            "C6 - - - A5 - C6 - | D6 - - - B5 - G5 - | E6 - - - - - G6 - | E6 - - - - - - -");
  AddBass(s.Add(Instrument::Bass, 0.55f), 48, 4, d, "R.RO5.RO");
  Drums(s, 48, 3, "x...x...x...x...", "....x.......x..x", "x.x.x.x.x.x.x.x.");
  AddDrums(s.Add(Instrument::Crash, 0.4f), 60, 1, "x", 1);
  AddDrums(s.Add(Instrument::Kick, 0.9f), 60, 1, "x", 1);
  return Encode(s);
}

// The title theme: bright and catchy, 64 beats at 128 (30 s), looping without a seam.
Bytes TitleTheme() {
  Song s = NewSong(128, 64, true);
  const std::vector<std::string> chords{"C", "Am", "F", "G", "C", "Am", "F", "G",
                                        "F", "G", "Em", "Am", "F", "G", "C", "G"};
  AddMelody(s.Add(Instrument::Lead, 0.42f, 0.05f), 0, 0.5,
            "E5 - G5 - C6 - G5 - | A5 - - - E5 - - - | F5 - A5 - C6 - A5 - | B5 - - - D6 - - - |"
            "E6 - D6 - C6 - G5 - | A5 - C6 - E6 - - - | D6 - C6 - A5 - F5 - | G5 - - - - - . . |"
            "A5 - - C6 - - F6 - | G6 - - F6 - - D6 - | E6 - - D6 - - B5 - | C6 - - - A5 - - - |"
            "F6 - E6 - D6 - C6 - | D6 - - - B5 - G5 - | C6 - - - - - - - | B5 - C6 - D6 - G5 -");
  AddChords(s.Add(Instrument::Pad, 0.28f), 0, 4, chords, ChordStyle::Held, 4, 0.7f);
  AddChords(s.Add(Instrument::Pluck, 0.28f, -0.35f), 0, 4, chords, ChordStyle::Arpeggio, 4, 0.7f);
  AddBass(s.Add(Instrument::Bass, 0.5f), 0, 4, chords, "R-.RO.5.");
  Drums(s, 0, 16, "x.....x.x.......", "....x.......x...", "x.xox.xox.xox.xo");
  return Encode(s);
}

// The stage intro: a short "get ready" fanfare, 16 beats at 120 and a ring-out.
Bytes StageIntro() {
  Song s = NewSong(120, 16, false, 1.5);
  AddMelody(s.Add(Instrument::Lead, 0.45f), 0, 0.5,
            "G5 - C6 - E6 - - - | F6 - E6 - D6 - C6 - | B5 - D6 - G6 - - - | C7 - - - - - - -");
  AddChords(s.Add(Instrument::Brass, 0.3f, -0.25f), 0, 4, {"C", "F", "G", "C"}, ChordStyle::Stabs, 4, 0.8f);
  AddChords(s.Add(Instrument::Strings, 0.3f, 0.2f), 0, 4, {"C", "F", "G", "C"}, ChordStyle::Held, 4, 0.8f);
  AddBass(s.Add(Instrument::Bass, 0.5f), 0, 4, {"C", "F", "G", "C"}, "R.R.5.R.");
  Drums(s, 0, 2, "x.......x.......", "....x.......x...", "x.x.x.x.x.x.x.x.");
  AddDrums(s.Add(Instrument::Snare, 0.45f), 8, 0.25, "x.x.x.x.xxxxxxxx", 1);
  AddDrums(s.Add(Instrument::Kick, 0.9f), 8, 1, "x.x.", 1);
  AddDrums(s.Add(Instrument::Crash, 0.4f), 12, 1, "x", 1);
  AddDrums(s.Add(Instrument::Kick, 0.9f), 12, 1, "x", 1);
  return Encode(s);
}

// The continue countdown: a ticking clock over a pulsing minor pad, 20 beats and a ring-out.
Bytes Countdown() {
  Song s = NewSong(120, 20, false, 2);
  const std::vector<std::string> chords{"Am", "F", "Dm", "E", "Am"};
  AddChords(s.Add(Instrument::Strings, 0.35f), 0, 4, chords, ChordStyle::Held, 4, 0.8f);
  AddBass(s.Add(Instrument::Bass, 0.5f), 0, 4, {"Am", "F", "Dm", "E"}, "RRRRRRRR");
  AddBass(s.Add(Instrument::Bass, 0.5f), 16, 4, {"Am"}, "R-------");
  AddMelody(s.Add(Instrument::Bell, 0.4f, 0.25f), 0, 1,
            "A5 - C6 - | A5 - F5 - | D6 - F6 - | E6 - G#5 B5 | A5 - - -");
  AddDrums(s.Add(Instrument::HiHat, 0.35f, -0.2f), 0, 0.5, "xo", 16);
  AddDrums(s.Add(Instrument::Tom, 0.45f), 0, 1, "x...x...x...x.x.", 1, 45);
  AddDrums(s.Add(Instrument::Kick, 0.7f), 16, 1, "x", 1);
  return Encode(s);
}

// The ending theme: warm and nostalgic, 124 beats at 100 and a ring-out (about 76 s).
Bytes EndingTheme() {
  Song s = NewSong(100, 124, false, 3);
  const std::vector<std::string> intro{"F", "C", "Dm", "Bb"};
  const std::vector<std::string> a{"F", "C", "Dm", "Bb", "F", "C", "Bb", "C"};
  const std::vector<std::string> b{"Dm", "Bb", "F", "C", "Dm", "Bb", "Gm", "C"};
  const std::string themeA =
      "A5 - - - C6 - A5 - | G5 - - - E5 - - - | F5 - A5 - D6 - C6 - | D6 - - - Bb5 - - - |"
      "A5 - - - C6 - F6 - | E6 - - - C6 - - - | D6 - C6 - Bb5 - A5 - | G5 - - - - - - -";
  const std::string themeB =
      "D6 - - - F6 - E6 - | D6 - - - Bb5 - - - | C6 - - - A5 - C6 - | E6 - - - G6 - - - |"
      "F6 - E6 - D6 - A5 - | Bb5 - - - D6 - - - | C6 - Bb5 - A5 - G5 - | E5 - - - G5 - C6 -";
  // Intro.
  AddChords(s.Add(Instrument::Pad, 0.4f), 0, 4, intro, ChordStyle::Held, 4, 0.8f);
  AddChords(s.Add(Instrument::Bell, 0.25f, 0.3f), 0, 4, intro, ChordStyle::Arpeggio, 5, 0.6f);
  // Theme A.
  AddMelody(s.Add(Instrument::SoftLead, 0.5f, 0.05f), 16, 0.5, themeA);
  AddChords(s.Add(Instrument::Pad, 0.3f), 16, 4, a, ChordStyle::Held, 4, 0.7f);
  AddChords(s.Add(Instrument::Pluck, 0.3f, -0.3f), 16, 4, a, ChordStyle::Arpeggio, 4, 0.7f);
  AddBass(s.Add(Instrument::Bass, 0.45f), 16, 4, a, "R---5---");
  // Theme B, with light drums.
  AddMelody(s.Add(Instrument::SoftLead, 0.5f, 0.05f), 48, 0.5, themeB);
  AddChords(s.Add(Instrument::Strings, 0.3f), 48, 4, b, ChordStyle::Held, 4, 0.7f);
  AddChords(s.Add(Instrument::Pluck, 0.3f, -0.3f), 48, 4, b, ChordStyle::Arpeggio, 4, 0.7f);
  AddBass(s.Add(Instrument::Bass, 0.5f), 48, 4, b, "R-.R5-.5");
  Drums(s, 48, 8, "x.......x.......", "....x.......x...", "x.x.x.x.x.x.x.x.", 0.6f);
  // Theme A again, an octave up over the whole band.
  AddMelody(s.Add(Instrument::Lead, 0.38f, 0.05f), 80, 0.5, themeA, 1.0f, 12);
  AddMelody(s.Add(Instrument::SoftLead, 0.3f, -0.1f), 80, 0.5, themeA);
  AddChords(s.Add(Instrument::Strings, 0.32f), 80, 4, a, ChordStyle::Held, 4, 0.8f);
  AddChords(s.Add(Instrument::Pluck, 0.3f, -0.3f), 80, 4, a, ChordStyle::Arpeggio, 4, 0.7f);
  AddBass(s.Add(Instrument::Bass, 0.5f), 80, 4, a, "R.RO5.RO");
  Drums(s, 80, 8, "x.....x.x.......", "....x.......x...", "x.xox.xox.xox.xo", 0.8f);
  // Outro: slowing down to a held chord.
  AddChords(s.Add(Instrument::Pad, 0.4f), 112, 4, {"Bb", "C", "F"}, ChordStyle::Held, 4, 0.8f);
  AddMelody(s.Add(Instrument::Bell, 0.4f, 0.2f), 112, 1, "D6 - C6 - | E6 - G6 - | F6 - - -");
  AddBass(s.Add(Instrument::Bass, 0.45f), 112, 4, {"Bb", "C", "F"}, "R-------");
  AddDrums(s.Add(Instrument::Crash, 0.3f), 120, 1, "x", 1);
  return Encode(s);
}

// Game over: a slow, falling minor phrase that settles (about 10.5 s).
Bytes GameOverTune() {
  Song s = NewSong(80, 12, false, 2);
  AddMelody(s.Add(Instrument::SoftLead, 0.5f), 0, 0.5,
            "E5 - D5 - C5 - | A4 - - C5 B4 A4 | G#4 - - B4 - - | A4 - - - - -");
  AddChords(s.Add(Instrument::Strings, 0.35f), 0, 3, {"Am", "F", "E", "Am"}, ChordStyle::Held, 3, 0.8f);
  AddBass(s.Add(Instrument::Bass, 0.45f), 0, 3, {"Am", "F", "E", "Am"}, "R-----");
  AddDrums(s.Add(Instrument::Tom, 0.5f), 0, 3, "x.x.", 1, 40);
  return Encode(s);
}

// Stage clear: a bright victory fanfare (about 10 s).
Bytes ClearFanfare() {
  Song s = NewSong(140, 20, false, 4);
  const std::vector<std::string> chords{"C", "Ab", "Bb", "F", "C"};
  AddMelody(s.Add(Instrument::Lead, 0.45f), 0, 0.5,
            "G5 G5 G5 C6 - - - . | Ab5 - - - Bb5 - - - | C6 - Bb5 C6 - - - . | F6 - E6 - D6 - C6 - | G6 - - - - - - -");
  AddChords(s.Add(Instrument::Brass, 0.32f, -0.2f), 0, 4, chords, ChordStyle::Held, 4, 0.8f);
  AddChords(s.Add(Instrument::Strings, 0.25f, 0.25f), 0, 4, chords, ChordStyle::Held, 5, 0.7f);
  AddBass(s.Add(Instrument::Bass, 0.5f), 0, 4, chords, "R.R.5.O.");
  Drums(s, 0, 4, "x...x...x...x...", "....x.......x.xx", "x.x.x.x.x.x.x.x.");
  AddDrums(s.Add(Instrument::Crash, 0.4f), 16, 1, "x", 1);
  AddDrums(s.Add(Instrument::Kick, 0.9f), 16, 1, "x", 1);
  return Encode(s);
}

const AssetTable kScreenMusic(AssetKind::Music, {
    {"sound/quenz.ogg", MakerJingle},
    {"sound/noize.ogg", NoiseBurst},
    {"sound/opening.ogg", Opening},
    {"sound/title.ogg", TitleTheme},
    {"sound/stitle.ogg", StageIntro},
    {"sound/continue.ogg", Countdown},
    {"sound/ending.ogg", EndingTheme},
    {"sound/gameover.ogg", GameOverTune},
    {"sound/clear.ogg", ClearFanfare},
});

}  // namespace
}  // namespace datagen
