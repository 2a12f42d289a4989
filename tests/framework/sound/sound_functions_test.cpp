// The sound functions: slot hand-out, the 50 ms rule, music slots, failures and what happens
// once sound could not be started.
#include "framework/sound/dmusic.h"
#include "framework/sound/dmusic_sound.h"
#include "framework/sound/dmusic_vorbis.h"
#include "framework/sound/sound_fixture.h"

namespace {

using sound_test::Boxes;
using sound_test::SoundTest;

using sound_test::kEndless;

// Mixes `seconds` more while the game's clock stands still.
bool MixOnly(double seconds, sound_test::Recording& mix) {
  return sound_test::RenderTo(sound_test::Now() + sound_test::Seconds(seconds), mix);
}

TEST_F(SoundTest, EffectSlotsOneToNineteenAreHandedOutAndReused) {
  Start("offline");  // no sound ends on its own while the test runs
  ASSERT_TRUE(g_SoundSystemOn);
  sound_test::WriteConstantWav(File("hum.wav"), 1000, 0.1);
  for (int expected = 1; expected <= 19; ++expected)
    EXPECT_EQ(PlayEffect(File("hum.wav").c_str(), kEndless, 0), expected);
  EXPECT_EQ(PlayEffect(File("hum.wav").c_str(), kEndless, 0), -1);  // all play: silently none
  EXPECT_TRUE(Boxes().empty());
  EXPECT_TRUE(StopEffect(7));
  EXPECT_EQ(PlayEffect(File("hum.wav").c_str(), 0, 0), 7);
  struct Stop {
    int slot;
    bool result;
  };
  for (Stop s : {Stop{-1, false}, Stop{20, false}, Stop{0, true}, Stop{19, true}})
    EXPECT_EQ(StopEffect(s.slot), s.result) << s.slot;
  EXPECT_EQ(PlayEffect(File("hum.wav").c_str(), 0, 0), 19);
}

TEST_F(SoundTest, ASoundCountsAsPlayingForItsFirst50Ms) {
  Start("offline");
  sound_test::WriteConstantWav(File("tick.wav"), 1000, 0.005);
  sound_test::WriteConstantWav(File("hum.wav"), 1000, 0.1);

  EXPECT_EQ(PlayEffect(File("tick.wav").c_str(), 0, 0), 1);
  ASSERT_TRUE(MixOnly(0.2, mix));  // the 5 ms tick has long ended, but by the game's clock no time has passed
  EXPECT_EQ(PlayEffect(File("tick.wav").c_str(), 0, 0), 2);
  clock.Advance(51);
  EXPECT_EQ(PlayEffect(File("tick.wav").c_str(), 0, 0), 1);

  // Stopping a sound waits (1 ms at a time) until 50 ms have passed since its start.
  int slot = PlayEffect(File("hum.wav").c_str(), kEndless, 0);
  ASSERT_GT(slot, 0);
  DWORD started = clock.Milliseconds();
  clock.Advance(10);
  EXPECT_TRUE(StopEffect(slot));
  EXPECT_GE(clock.Milliseconds() - started, 50u);
  EXPECT_LE(clock.Milliseconds() - started, 51u);

  // The same rule for music: a piece started under 50 ms ago keeps its slot.
  sound_test::WriteOggFile(File("blip.ogg"), 1, 22050, 200, 440, 0.5);
  sound_test::WriteOggFile(File("other.ogg"), 1, 22050, 200, 440, 0.5);
  EXPECT_EQ(LoadAndPlayMusic(File("blip.ogg").c_str(), 0, 1.0f), 0);
  ASSERT_TRUE(MixOnly(0.2, mix));
  EXPECT_EQ(LoadMusic(File("other.ogg").c_str()), 1);
  clock.Advance(51);
  EXPECT_EQ(LoadMusic(File("other.ogg").c_str()), 0);
}

TEST_F(SoundTest, LoadMusicWhenBothSlotsPlayLoadsNothing) {
  Start("dummy");
  sound_test::WriteOggFile(File("a.ogg"), 2, 44100, 44100, 440, 0.3);
  EXPECT_EQ(LoadAndPlayMusic(File("a.ogg").c_str(), kEndless, 1.0f), 0);
  EXPECT_EQ(LoadAndPlayMusic(File("a.ogg").c_str(), kEndless, 0.5f), 1);
  // A missing file would throw if it were opened.
  EXPECT_EQ(LoadMusic(File("missing.ogg").c_str()), -1);
  EXPECT_EQ(LoadAndPlayMusic(File("missing.ogg").c_str(), 0, 1.0f), -1);
  EXPECT_TRUE(g_MusicSlots[0]->IsPlaying());
  EXPECT_TRUE(g_MusicSlots[1]->IsPlaying());
  StopMusic(1);
  EXPECT_FALSE(g_MusicSlots[1]->IsPlaying());
  EXPECT_FALSE(g_MusicSlots[1]->IsLoaded());
  EXPECT_EQ(LoadMusic(File("a.ogg").c_str()), 1);
}

TEST_F(SoundTest, EverythingIsQuietAfterInitSoundFailed) {
  Start("no-such-driver");
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].text, "FAILED CDMusic::CDMusic InitAudio");
  EXPECT_EQ(Boxes()[0].caption, "Error");
  EXPECT_FALSE(g_SoundSystemOn);

  sound_test::WriteConstantWav(File("hum.wav"), 1000, 0.1);
  EXPECT_EQ(PlayEffect(File("hum.wav").c_str(), 0, 0), -1);
  for (int slot : {-1, 0, 5, 19, 20, 99}) EXPECT_TRUE(StopEffect(slot)) << slot;
  EXPECT_EQ(FindFreeEffectSlot(), -1);
  EXPECT_EQ(LoadMusic(File("missing.ogg").c_str()), -1);
  EXPECT_EQ(LoadAndPlayMusic(File("missing.ogg").c_str(), 0, 1.0f), -1);
  EXPECT_NO_THROW(PlayMusic(0, 0, 1.0f));
  EXPECT_NO_THROW(StopMusic(1));
  EXPECT_NO_THROW(SetMusicVolume(0, 0.5f, 1000));
  EXPECT_NO_THROW(ReleaseSound());
  EXPECT_EQ(Boxes().size(), 1u);
}

TEST_F(SoundTest, AnEffectThatCannotBeLoadedIsReportedOnceAndItsSlotStaysUsable) {
  Start("offline");
  sound_test::WriteBytes(File("broken.wav"), "RIFF....WAVEdata");
  sound_test::WriteBytes(File("tune.mid"), "MThd\0\0\0\x06\0\0\0\x01\0\x60");
  sound_test::WriteConstantWav(File("good.wav"), 1000, 0.1);
  for (const char* name : {"missing.wav", "broken.wav", "tune.mid"}) {
    Boxes().clear();
    EXPECT_EQ(PlayEffect(File(name).c_str(), 0, 0), -1) << name;
    ASSERT_EQ(Boxes().size(), 1u) << name;
    EXPECT_EQ(Boxes()[0].text, "FAILED CDMusicSound::PlaySub LoadObjectFromFile[" + File(name) + "]");
    EXPECT_EQ(Boxes()[0].caption, "Error");
  }
  // Played again (a shot, a footstep), each fails silently: its box would stop the game each time.
  Boxes().clear();
  for (const char* name : {"missing.wav", "broken.wav", "tune.mid", "broken.wav"})
    EXPECT_EQ(PlayEffect(File(name).c_str(), 0, 0), -1) << name;
  EXPECT_TRUE(Boxes().empty()) << Boxes()[0].text;
  EXPECT_EQ(PlayEffect(File("good.wav").c_str(), 0, 0), 1);
  EXPECT_EQ(PlayEffect(File("good.wav").c_str(), 0, 0), 2);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(SoundTest, MusicThatCannotBeLoadedThrowsToTheCaller) {
  Start("dummy");
  sound_test::WriteBytes(File("broken.ogg"), "OggS and then nothing");
  sound_test::WriteConstantWav(File("wave.ogg"), 1000, 0.1);
  for (const char* name : {"missing.ogg", "broken.ogg", "wave.ogg"}) {
    const char* message = "";
    try {
      LoadAndPlayMusic(File(name).c_str(), 0, 1.0f);
    } catch (const char* thrown) {
      message = thrown;
    }
    EXPECT_STREQ(message, "FAILED CDMusicVorbis::Load LoadA") << name;
  }
  EXPECT_TRUE(Boxes().empty());
  EXPECT_FALSE(g_MusicSlots[0]->IsLoaded());
}

TEST_F(SoundTest, SlotsThatHoldNothingAreSafeToDrive) {
  Start("dummy");
  sound_test::WriteOggFile(File("a.ogg"), 1, 22050, 2205, 440, 0.3);
  // Loaded but never played: stopping unloads it.
  ASSERT_EQ(LoadMusic(File("a.ogg").c_str()), 0);
  EXPECT_NO_THROW(StopMusic(0));
  EXPECT_FALSE(g_MusicSlots[0]->IsLoaded());
  // Never loaded, and out of range.
  for (int slot : {0, 1, -1, 2}) {
    EXPECT_NO_THROW(PlayMusic(slot, 0, 1.0f)) << slot;
    EXPECT_NO_THROW(SetMusicVolume(slot, 0.5f, 100)) << slot;
    EXPECT_NO_THROW(StopMusic(slot)) << slot;
  }
  // After ReleaseSound the slots are gone; late calls (a screen's destructor) do nothing.
  ReleaseSound();
  sound_test::WriteConstantWav(File("hum.wav"), 1000, 0.1);
  EXPECT_EQ(PlayEffect(File("hum.wav").c_str(), 0, 0), -1);
  EXPECT_TRUE(StopEffect(3));
  EXPECT_EQ(LoadMusic(File("a.ogg").c_str()), -1);
  EXPECT_NO_THROW(StopMusic(0));
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(SoundTest, MusicVolumeIsHundredthsOfADecibel) {
  struct Case {
    float volume;
    LONG pathVolume;
  };
  for (Case c : {Case{1.0f, 0}, Case{0.5f, -4800}, Case{0.0f, -9600}, Case{0.25f, -7200}, Case{0.9999f, 0}})
    EXPECT_EQ(MusicVolumeToPathVolume(c.volume), c.pathVolume) << c.volume;
}

}  // namespace
