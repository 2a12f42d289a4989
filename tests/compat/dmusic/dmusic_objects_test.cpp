// The loader, the performance, segments and audio paths, over the mixer rendered by the test
// (offline), whose output shows what was heard; and once over SDL's disk driver, where the
// mixer's own threads play.
#include <dmusici.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "compat/dmusic/limiter.h"
#include "compat/dmusic/memory_stream.h"
#include "compat/dmusic/mixer.h"
#include "compat/dmusic/test_sound_files.h"

namespace {

namespace fs = std::filesystem;
using sound_test::Recording;
using sound_test::Seconds;

template <class T>
T* Create(REFCLSID classId, REFIID interfaceId) {
  T* object = nullptr;
  EXPECT_EQ(CoCreateInstance(classId, nullptr, CLSCTX_INPROC_SERVER, interfaceId, reinterpret_cast<void**>(&object)),
            S_OK);
  return object;
}

std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

class DirectMusicTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = sound_test::MakeTempFolder("dmusic");
    output = folder / "mix.raw";
    loader = Create<IDirectMusicLoader8>(CLSID_DirectMusicLoader, IID_IDirectMusicLoader8);
    performance = Create<IDirectMusicPerformance8>(CLSID_DirectMusicPerformance, IID_IDirectMusicPerformance8);
  }
  void TearDown() override {
    if (performance) {
      performance->CloseDown();
      performance->Release();
    }
    if (loader) loader->Release();
    compat::Mixer::Instance().SetOfflineForTesting(false);
    fs::remove_all(folder);
  }

  // Opens the mixer offline: the mix moves on only through RenderTo.
  void Open() {
    compat::Mixer::Instance().SetOfflineForTesting(true);
    ASSERT_EQ(performance->InitAudio(nullptr, nullptr, nullptr, DMUS_APATH_DYNAMIC_STEREO, 64, DMUS_AUDIOF_ALL,
                                     nullptr),
              S_OK);
  }
  // Renders the mix up to the mixer's clock `frame`.
  bool RenderTo(std::uint64_t frame) { return sound_test::RenderTo(frame, heard); }
  // Closes the mixer and hands over what it played.
  Recording Finish() {
    performance->CloseDown();
    return heard;
  }

  HRESULT Load(const fs::path& file, IDirectMusicSegment8** segment) {
    std::wstring name = Wide(file.string());
    return loader->LoadObjectFromFile(CLSID_DirectMusicSegment, IID_IDirectMusicSegment8, name.data(),
                                      reinterpret_cast<void**>(segment));
  }
  IDirectMusicSegment8* MustLoad(const fs::path& file) {
    IDirectMusicSegment8* segment = nullptr;
    EXPECT_EQ(Load(file, &segment), S_OK) << file;
    return segment;
  }
  IDirectMusicAudioPath* NewPath() {
    IDirectMusicAudioPath* path = nullptr;
    EXPECT_EQ(performance->CreateStandardAudioPath(DMUS_APATH_DYNAMIC_3D, 64, TRUE, &path), S_OK);
    return path;
  }
  IDirectMusicSegmentState* Play(IDirectMusicSegment8* segment, IDirectMusicAudioPath* path) {
    IDirectMusicSegmentState* state = nullptr;
    EXPECT_EQ(performance->PlaySegmentEx(segment, nullptr, nullptr, DMUS_SEGF_SECONDARY, 0, &state, nullptr, path),
              S_OK);
    return state;
  }

  fs::path folder;
  fs::path output;
  Recording heard;
  IDirectMusicLoader8* loader = nullptr;
  IDirectMusicPerformance8* performance = nullptr;
};

TEST_F(DirectMusicTest, LoadsWaveFilesInEveryFormatAndRefusesTheRest) {
  std::vector<int> second8(22050, 192), stereo16(2 * 11025, -1000);
  sound_test::WriteWavFile(folder / "Mono8.wav", 1, 22050, 8, second8);
  sound_test::WriteWavFile(folder / "stereo16.wav", 2, 11025, 16, stereo16);
  sound_test::WriteBytes(folder / "broken.wav", "RIFF\x10\0\0\0WAVEjunkjunkjunk");
  sound_test::WriteBytes(folder / "tune.mid", "MThd\0\0\0\x06\0\0\0\x01\0\x60");
  sound_test::WriteBytes(folder / "empty.wav", "");
  // Damaged or out-of-range files, refused before their samples are decoded: a data chunk that
  // states more bytes than the file has (the decoder would allocate them), a rate far below any
  // sound card's, and files that would play for more than thirty seconds: 8-bit samples at a low
  // rate, and 4-bit ADPCM (a few megabytes of which play for minutes). A file with two format
  // chunks is refused whatever they state: the decoder takes the first, so the length judged from
  // another (here 16-bit samples at 384 kHz after ADPCM ones) would not be the decoded one.
  sound_test::WriteWavFile(folder / "past_end.wav", 1, 22050, 16, std::vector<int>(100, 0));
  {
    std::fstream patch(folder / "past_end.wav", std::ios::in | std::ios::out | std::ios::binary);
    patch.seekp(40);
    patch.write("\xF0\xFF\xFF\x7F", 4);
  }
  sound_test::WriteWavFile(folder / "slow.wav", 1, 100, 8, std::vector<int>(100, 128));
  sound_test::WriteWavFile(folder / "long.wav", 1, 1000, 8, std::vector<int>(31 * 1000, 128));
  sound_test::WriteImaAdpcmWav(folder / "long_adpcm.wav", 2, 20340, 31 * 20);  // 20 blocks a second
  sound_test::WriteWavFile(folder / "longest.wav", 1, 1000, 8, std::vector<int>(30 * 1000, 128));
  sound_test::WriteImaAdpcmWav(folder / "adpcm.wav", 2, 20340, 20);
  {
    std::ifstream in(folder / "adpcm.wav", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string second = "fmt ";
    for (std::uint32_t field : {16u, 1u | 2u << 16, 384000u, 384000u * 4, 4u | 16u << 16})
      sound_test::PutLe(second, field, 4);
    bytes.insert(12 + 8 + 20, second);
    std::string riffSize;
    sound_test::PutLe(riffSize, static_cast<std::uint32_t>(bytes.size() - 8), 4);
    bytes.replace(4, 4, riffSize);
    sound_test::WriteBytes(folder / "two_formats.wav", bytes);
  }

  // One second of sound is 1536 ticks of music time, whatever the file's rate.
  struct Good {
    std::string name;
    MUSIC_TIME length;
  };
  for (const Good& g : {Good{(folder / "Mono8.wav").string(), 1536}, Good{(folder / "stereo16.wav").string(), 1536},
                        Good{(folder / "MONO8.WAV").string(), 1536}, Good{(folder / "adpcm.wav").string(), 1536},
                        Good{(folder / "longest.wav").string(), 30 * 1536}}) {
    IDirectMusicSegment8* segment = MustLoad(g.name);
    ASSERT_NE(segment, nullptr) << g.name;
    MUSIC_TIME length = 0;
    EXPECT_EQ(segment->GetLength(&length), S_OK);
    EXPECT_NEAR(length, g.length, 2) << g.name;
    segment->Release();
  }
  for (const char* bad : {"missing.wav", "broken.wav", "tune.mid", "empty.wav", "past_end.wav", "slow.wav", "long.wav",
                          "long_adpcm.wav", "two_formats.wav"}) {
    IDirectMusicSegment8* segment = reinterpret_cast<IDirectMusicSegment8*>(1);
    EXPECT_TRUE(FAILED(Load(folder / bad, &segment))) << bad;
    EXPECT_EQ(segment, nullptr) << bad;
  }
}

TEST_F(DirectMusicTest, ResolvesWindowsStyleNames) {
  fs::create_directories(folder / "data" / "sound");
  sound_test::WriteConstantWav(folder / "data" / "sound" / "shot.wav", 1000, 0.1);
  fs::path previous = fs::current_path();
  fs::current_path(folder);
  IDirectMusicSegment8* segment = nullptr;
  HRESULT hr = Load(".\\DATA\\Sound\\Shot.wav", &segment);
  fs::current_path(previous);
  EXPECT_EQ(hr, S_OK);
  if (segment) segment->Release();
}

TEST_F(DirectMusicTest, RefusesPlayBeforeInitAudio) {
  sound_test::WriteConstantWav(folder / "a.wav", 1000, 0.1);
  IDirectMusicSegment8* segment = MustLoad(folder / "a.wav");
  IDirectMusicSegmentState* state = nullptr;
  IDirectMusicAudioPath* path = nullptr;
  EXPECT_TRUE(FAILED(performance->PlaySegmentEx(segment, nullptr, nullptr, DMUS_SEGF_SECONDARY, 0, &state, nullptr,
                                                nullptr)));
  EXPECT_EQ(state, nullptr);
  EXPECT_TRUE(FAILED(performance->CreateStandardAudioPath(DMUS_APATH_DYNAMIC_3D, 64, TRUE, &path)));
  EXPECT_EQ(performance->IsPlaying(segment, nullptr), DMUS_E_NO_MASTER_CLOCK);
  EXPECT_EQ(performance->IsPlaying(nullptr, nullptr), E_POINTER);
  segment->Release();
}

TEST_F(DirectMusicTest, InitAudioFailsWithoutAnAudioDevice) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  EXPECT_TRUE(FAILED(performance->InitAudio(nullptr, nullptr, nullptr, DMUS_APATH_DYNAMIC_STEREO, 64,
                                            DMUS_AUDIOF_ALL, nullptr)));
  EXPECT_FALSE(compat::Mixer::Instance().IsOpen());
}

TEST_F(DirectMusicTest, PlaysAtThePathVolume) {
  Open();
  sound_test::WriteConstantWav(folder / "level.wav", 16000, 0.2);
  IDirectMusicSegment8* segment = MustLoad(folder / "level.wav");
  IDirectMusicAudioPath* full = NewPath();
  IDirectMusicAudioPath* quiet = NewPath();
  ASSERT_EQ(full->SetVolume(100, 0), S_OK);  // held at full volume
  ASSERT_EQ(quiet->SetVolume(-4800, 0), S_OK);

  std::uint64_t first = compat::Mixer::Instance().Clock();
  IDirectMusicSegmentState* loud = Play(segment, full);
  ASSERT_TRUE(RenderTo(first + Seconds(0.3)));
  EXPECT_EQ(performance->IsPlaying(nullptr, loud), S_FALSE);
  std::uint64_t second = compat::Mixer::Instance().Clock();
  IDirectMusicSegmentState* soft = Play(segment, quiet);
  ASSERT_TRUE(RenderTo(second + Seconds(0.3)));
  Recording mix = Finish();

  // Past the voice's fade-in, the level of the file; exactly 0.2 s of it, then silence.
  std::uint64_t loudStart = mix.FirstSound(first);
  ASSERT_LT(loudStart, second);
  EXPECT_EQ(mix.Left(loudStart + compat::kEdgeFrames), 16000);
  EXPECT_EQ(mix.Right(loudStart + compat::kEdgeFrames), 16000);
  EXPECT_EQ(mix.FirstSound(loudStart + Seconds(0.2)), mix.FirstSound(second));
  std::uint64_t softStart = mix.FirstSound(second);
  ASSERT_LT(softStart, mix.Frames());
  EXPECT_NEAR(sound_test::Decibels(mix.Left(softStart + compat::kEdgeFrames) / 16000.0), -48.0, 0.2);

  for (auto* o : std::initializer_list<IUnknown*>{loud, soft, full, quiet, segment}) o->Release();
}

TEST_F(DirectMusicTest, FadesLinearlyInDecibels) {
  Open();
  sound_test::WriteConstantWav(folder / "hum.wav", 16000, 0.25);
  IDirectMusicSegment8* segment = MustLoad(folder / "hum.wav");
  ASSERT_EQ(segment->SetRepeats(DMUS_SEG_REPEAT_INFINITE), S_OK);
  IDirectMusicAudioPath* path = NewPath();
  IDirectMusicSegmentState* state = Play(segment, path);
  ASSERT_TRUE(RenderTo(compat::Mixer::Instance().Clock() + Seconds(0.1)));
  std::uint64_t fadeStart = compat::Mixer::Instance().Clock();
  ASSERT_EQ(path->SetVolume(-4800, 1000), S_OK);
  ASSERT_TRUE(RenderTo(fadeStart + Seconds(1.3)));
  Recording mix = Finish();

  // The fade begins at the call, heard the limiter's delay later (within the first few frames
  // the mixer gives one gain); from there the level falls by 4.8 dB every tenth of a second and
  // then stays.
  std::uint64_t begin = fadeStart;
  while (begin < mix.Frames() && mix.Left(begin) == 16000) ++begin;
  ASSERT_GE(begin, fadeStart + compat::Limiter::kDelayFrames);
  ASSERT_LT(begin, fadeStart + compat::Limiter::kDelayFrames + 64);
  for (int tenth = 1; tenth <= 12; ++tenth) {
    double expected = -4.8 * std::min(tenth, 10);
    double heard = sound_test::Decibels(mix.Left(begin + Seconds(tenth / 10.0)) / 16000.0);
    EXPECT_NEAR(heard, expected, 0.1) << tenth << " tenths of a second into the fade";
  }
  state->Release();
  path->Release();
  segment->Release();
}

TEST_F(DirectMusicTest, RepeatsAndStops) {
  Open();
  sound_test::WriteConstantWav(folder / "beep.wav", 8000, 0.1);
  IDirectMusicSegment8* segment = MustLoad(folder / "beep.wav");
  IDirectMusicAudioPath* path = NewPath();

  // Two more passes: 0.3 s in all, without a gap.
  std::uint64_t start = compat::Mixer::Instance().Clock();
  ASSERT_EQ(segment->SetRepeats(2), S_OK);
  IDirectMusicSegmentState* thrice = Play(segment, path);
  EXPECT_EQ(performance->IsPlaying(nullptr, thrice), S_OK);
  ASSERT_TRUE(RenderTo(start + Seconds(0.5)));
  EXPECT_EQ(performance->IsPlaying(nullptr, thrice), S_FALSE);
  EXPECT_EQ(performance->IsPlaying(segment, nullptr), S_FALSE);

  // Endless, twice at once: stopping one play leaves the other sounding.
  ASSERT_EQ(segment->SetRepeats(DMUS_SEG_REPEAT_INFINITE), S_OK);
  std::uint64_t endless = compat::Mixer::Instance().Clock();
  IDirectMusicSegmentState* one = Play(segment, path);
  IDirectMusicSegmentState* two = Play(segment, path);
  ASSERT_TRUE(RenderTo(endless + Seconds(0.6)));
  EXPECT_EQ(performance->StopEx(one, 0, 0), S_OK);
  EXPECT_EQ(performance->IsPlaying(nullptr, one), S_FALSE);
  EXPECT_EQ(performance->IsPlaying(nullptr, two), S_OK);
  EXPECT_EQ(performance->IsPlaying(segment, nullptr), S_OK);
  std::uint64_t oneStopped = compat::Mixer::Instance().Clock();
  ASSERT_TRUE(RenderTo(oneStopped + Seconds(0.2)));
  EXPECT_EQ(performance->StopEx(segment, 0, 0), S_OK);
  EXPECT_EQ(performance->IsPlaying(segment, nullptr), S_FALSE);
  std::uint64_t allStopped = compat::Mixer::Instance().Clock();
  ASSERT_TRUE(RenderTo(allStopped + Seconds(0.2)));
  Recording mix = Finish();

  std::uint64_t first = mix.FirstSound(start);
  for (double t : {0.05, 0.15, 0.25}) EXPECT_EQ(mix.Left(first + Seconds(t)), 8000) << t;
  EXPECT_EQ(mix.Left(first + Seconds(0.35)), 0);
  std::uint64_t both = mix.FirstSound(endless);
  EXPECT_EQ(mix.Left(both + Seconds(0.55)), 16000);  // 0.55 s in: the sound looped, twice over
  EXPECT_EQ(mix.Left(oneStopped + 4096), 8000);  // a few buffers after StopEx, one play is left
  EXPECT_EQ(mix.FirstSound(allStopped + 4096), mix.Frames());

  for (auto* o : std::initializer_list<IUnknown*>{thrice, one, two, path, segment}) o->Release();
}

// A WAVE image of `seconds` of one constant stereo value at `rate` (`right` on the right).
std::string ConstantWaveImage(int value, int rate, double seconds, int right = 0x10000) {
  if (right == 0x10000) right = value;
  std::string bytes = "RIFF";
  std::uint32_t frames = static_cast<std::uint32_t>(seconds * rate);
  sound_test::PutLe(bytes, 36 + frames * 4, 4);
  bytes += "WAVEfmt ";
  for (auto [v, n] : {std::pair{16u, 4}, {1u, 2}, {2u, 2}, {static_cast<unsigned>(rate), 4},
                      {static_cast<unsigned>(rate * 4), 4}, {4u, 2}, {16u, 2}})
    sound_test::PutLe(bytes, v, n);
  bytes += "data";
  sound_test::PutLe(bytes, frames * 4, 4);
  for (std::uint32_t i = 0; i < frames; ++i) {
    sound_test::PutLe(bytes, static_cast<std::uint32_t>(value), 2);
    sound_test::PutLe(bytes, static_cast<std::uint32_t>(right), 2);
  }
  return bytes;
}

DMUS_OBJECTDESC StreamDescription(IStream* stream) {
  DMUS_OBJECTDESC desc{};
  desc.dwSize = 848;
  desc.dwValidData = DMUS_OBJ_CLASS | DMUS_OBJ_STREAM;
  desc.guidClass = CLSID_DirectMusicSegment;
  desc.pStream = stream;
  return desc;
}

TEST_F(DirectMusicTest, StreamsFromTheGivenStreamAsItPlays) {
  Open();
  auto* stream = new sound_test::MemoryStream(ConstantWaveImage(12000, 22050, 0.25));
  DMUS_OBJECTDESC desc = StreamDescription(stream);
  IDirectMusicSegment8* segment = nullptr;
  ASSERT_EQ(loader->GetObject(&desc, IID_IDirectMusicSegment8, reinterpret_cast<void**>(&segment)), S_OK);
  stream->Release();  // the segment keeps its own reference
  MUSIC_TIME length = 0;
  segment->GetLength(&length);
  EXPECT_NEAR(length, 384, 1);  // a quarter of a second
  ASSERT_EQ(segment->SetRepeats(DMUS_SEG_REPEAT_INFINITE), S_OK);
  IDirectMusicAudioPath* path = NewPath();
  std::uint64_t start = compat::Mixer::Instance().Clock();
  IDirectMusicSegmentState* state = Play(segment, path);
  EXPECT_GE(stream->clones, 1);  // each play reads its own clone
  ASSERT_TRUE(RenderTo(start + Seconds(1.0)));
  EXPECT_EQ(performance->IsPlaying(nullptr, state), S_OK);
  ASSERT_EQ(performance->StopEx(state, 0, 0), S_OK);
  Recording mix = Finish();

  std::uint64_t first = mix.FirstSound(start);
  ASSERT_LT(first, start + Seconds(0.1));
  // Four passes of a quarter second each, joined without a gap; resampling keeps the level
  // within a few tenths of a percent.
  for (double t = 0.02; t < 0.9; t += 0.0625) EXPECT_NEAR(mix.Left(first + Seconds(t)), 12000, 60) << t;
  segment->Release();
  path->Release();
  state->Release();
}

TEST_F(DirectMusicTest, ShortReadsThatEndInsideASampleFrameJoinUp) {
  Open();
  auto* stream = new sound_test::MemoryStream(ConstantWaveImage(12000, 44100, 0.3, -7000));
  stream->maxRead = 1001;
  DMUS_OBJECTDESC desc = StreamDescription(stream);
  IDirectMusicSegment8* segment = nullptr;
  ASSERT_EQ(loader->GetObject(&desc, IID_IDirectMusicSegment8, reinterpret_cast<void**>(&segment)), S_OK);
  std::uint64_t start = compat::Mixer::Instance().Clock();
  IDirectMusicSegmentState* state = Play(segment, nullptr);
  ASSERT_TRUE(RenderTo(start + Seconds(0.5)));
  EXPECT_EQ(performance->IsPlaying(nullptr, state), S_FALSE);
  Recording mix = Finish();
  // Between the fades at its edges, every frame as it was read.
  std::uint64_t first = mix.FirstSound(start);
  std::uint64_t wrong = 0;
  for (std::uint64_t f = first + compat::kEdgeFrames; f < first + Seconds(0.3) - compat::kEdgeFrames; ++f)
    if (mix.Left(f) != 12000 || mix.Right(f) != -7000) ++wrong;
  EXPECT_EQ(wrong, 0u);
  EXPECT_EQ(mix.FirstSound(first + Seconds(0.3)), mix.Frames());
  stream->Release();
  state->Release();
  segment->Release();
}

// On a device, the callback mixes while the feeder thread decodes ahead; the disk driver here
// runs eleven times faster than real time, so the feeder may fall behind. A voice whose samples
// are late fades out over the last ones it has, is silent, and fades in again where it was: every
// frame comes out once, as it was read or scaled on both channels alike, and never with a click.
TEST_F(DirectMusicTest, OnADeviceEveryStreamedFrameComesOutOnceWhateverTheFeedersPace) {
  sound_test::UseDiskAudio(output, 2);
  ASSERT_EQ(performance->InitAudio(nullptr, nullptr, nullptr, DMUS_APATH_DYNAMIC_STEREO, 64, DMUS_AUDIOF_ALL,
                                   nullptr),
            S_OK);
  auto* stream = new sound_test::MemoryStream(ConstantWaveImage(12000, 44100, 1.0, -7000));
  stream->maxRead = 1001;
  DMUS_OBJECTDESC desc = StreamDescription(stream);
  IDirectMusicSegment8* segment = nullptr;
  ASSERT_EQ(loader->GetObject(&desc, IID_IDirectMusicSegment8, reinterpret_cast<void**>(&segment)), S_OK);
  IDirectMusicSegmentState* state = Play(segment, nullptr);
  while (performance->IsPlaying(nullptr, state) == S_OK)
    ASSERT_TRUE(sound_test::WaitForClock(compat::Mixer::Instance().Clock() + 1024));
  // The limiter puts each frame out a little after it was mixed.
  ASSERT_TRUE(sound_test::WaitForClock(compat::Mixer::Instance().Clock() + compat::Limiter::kDelayFrames));
  performance->CloseDown();
  const Recording mix = Recording::Read(output);
  std::uint64_t heardFrames = 0, fadedFrames = 0, strayFrames = 0;
  int steepest = 0;
  for (std::uint64_t f = 0; f < mix.Frames(); ++f) {
    const int left = mix.Left(f), right = mix.Right(f);
    if (left == 12000 && right == -7000)
      ++heardFrames;
    else if (left > 0 && left < 12000 && std::abs(left * 7000 + right * 12000) <= 9600)  // each rounded
      ++fadedFrames;
    else if (left != 0 || right != 0)
      ++strayFrames;
    if (f > 0) steepest = std::max({steepest, std::abs(left - mix.Left(f - 1)), std::abs(right - mix.Right(f - 1))});
  }
  EXPECT_EQ(strayFrames, 0u);
  EXPECT_EQ(heardFrames + fadedFrames, Seconds(1.0));
  EXPECT_GE(fadedFrames, 2 * compat::kEdgeFrames) << "the fades at the edges";
  EXPECT_LE(steepest, 12000 / static_cast<int>(compat::kEdgeFrames + 1) + 2);
  stream->Release();
  state->Release();
  segment->Release();
}

TEST_F(DirectMusicTest, AStreamThatFailsEndsItsPlay) {
  Open();
  auto* stream = new sound_test::MemoryStream(ConstantWaveImage(12000, 44100, 1.0));
  stream->failFrom = 44 + 4 * 4410;  // a tenth of a second in
  DMUS_OBJECTDESC desc = StreamDescription(stream);
  IDirectMusicSegment8* segment = nullptr;
  ASSERT_EQ(loader->GetObject(&desc, IID_IDirectMusicSegment8, reinterpret_cast<void**>(&segment)), S_OK);
  segment->SetRepeats(DMUS_SEG_REPEAT_INFINITE);
  IDirectMusicSegmentState* state = Play(segment, nullptr);
  ASSERT_TRUE(RenderTo(compat::Mixer::Instance().Clock() + Seconds(0.6)));
  EXPECT_EQ(performance->IsPlaying(nullptr, state), S_FALSE);

  auto* garbage = new sound_test::MemoryStream("not a wave image at all, not at all");
  DMUS_OBJECTDESC bad = StreamDescription(garbage);
  IDirectMusicSegment8* none = nullptr;
  EXPECT_TRUE(FAILED(loader->GetObject(&bad, IID_IDirectMusicSegment8, reinterpret_cast<void**>(&none))));
  EXPECT_EQ(none, nullptr);
  garbage->Release();
  stream->Release();
  state->Release();
  segment->Release();
}

TEST_F(DirectMusicTest, PathsHandOutTheirListenerAndBuffer) {
  Open();
  IDirectMusicAudioPath* path = NewPath();
  IDirectSound3DListener* listener = nullptr;
  IDirectSound3DBuffer* buffer = nullptr;
  ASSERT_EQ(path->GetObjectInPath(DMUS_PCHANNEL_ALL, DMUS_PATH_PRIMARY_BUFFER, 0, GUID_All_Objects, 0,
                                  IID_IDirectSound3DListener, reinterpret_cast<void**>(&listener)),
            S_OK);
  ASSERT_EQ(path->GetObjectInPath(DMUS_PCHANNEL_ALL, DMUS_PATH_BUFFER, 0, GUID_All_Objects, 0,
                                  IID_IDirectSound3DBuffer, reinterpret_cast<void**>(&buffer)),
            S_OK);
  DS3DBUFFER in{};
  in.dwSize = 64;
  in.flMaxDistance = 1e9f;
  in.dwMode = DS3DMODE_HEADRELATIVE;
  EXPECT_EQ(buffer->SetAllParameters(&in, DS3D_IMMEDIATE), S_OK);
  DS3DBUFFER out{};
  EXPECT_EQ(buffer->GetAllParameters(&out), S_OK);
  EXPECT_EQ(out.dwMode, DS3DMODE_HEADRELATIVE);
  EXPECT_EQ(buffer->SetAllParameters(nullptr, DS3D_IMMEDIATE), E_POINTER);
  DS3DLISTENER l{};
  EXPECT_EQ(listener->SetAllParameters(&l, DS3D_IMMEDIATE), S_OK);
  void* other = nullptr;
  EXPECT_EQ(path->GetObjectInPath(DMUS_PCHANNEL_ALL, DMUS_PATH_BUFFER, 0, GUID_All_Objects, 0,
                                  IID_IDirectSound3DListener, &other),
            E_NOINTERFACE);
  IDirectMusicAudioPath* fallback = nullptr;
  EXPECT_EQ(performance->GetDefaultAudioPath(&fallback), S_OK);
  ASSERT_NE(fallback, nullptr);
  fallback->Release();
  listener->Release();
  buffer->Release();
  path->Release();
}

}  // namespace
