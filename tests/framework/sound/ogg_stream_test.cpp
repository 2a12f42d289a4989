// The Ogg Vorbis file seen as a WAVE stream: its header, reads across the header's end, seeks,
// clones and the end of the data, against the decoder's own output.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "compat/dmusic/test_sound_files.h"
#include "framework/sound/ogg_check.h"
#include "framework/sound/ogg_decoder.h"
#include "framework/sound/ogg_stream.h"
#include "fuzz/ogg_pages.h"

namespace {

namespace fs = std::filesystem;

std::uint32_t Le32(const BYTE* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24; }
std::uint16_t Le16(const BYTE* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

LARGE_INTEGER Move(std::int64_t n) {
  LARGE_INTEGER m;
  m.QuadPart = n;
  return m;
}

class OggStreamTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder = new fs::path(sound_test::MakeTempFolder("ogg"));
    sound_test::WriteOggFile(*folder / "stereo.ogg", 2, 44100, 100000, 440.0, 0.5);
    sound_test::WriteOggFile(*folder / "mono.ogg", 1, 22050, 5000, 300.0, 0.5);
    // The whole decoded data, to compare the stream's bytes with.
    COggDecoder decoder;
    ASSERT_EQ(decoder.Open((*folder / "stereo.ogg").c_str()), S_OK);
    pcm = new std::vector<BYTE>(400000 + 100);
    DWORD got = 0;
    ASSERT_EQ(decoder.Read(pcm->data(), static_cast<DWORD>(pcm->size()), &got), S_OK);
    pcm->resize(got);
  }
  static void TearDownTestSuite() {
    fs::remove_all(*folder);
    delete folder;
    delete pcm;
  }
  void SetUp() override {
    stream = new COggStream();
    ASSERT_EQ(stream->OpenA((*folder / "stereo.ogg").c_str()), S_OK);
  }
  void TearDown() override {
    if (stream) stream->Release();
  }

  std::vector<BYTE> Read(IStream* s, ULONG count, HRESULT expected = S_OK) {
    std::vector<BYTE> bytes(count);
    ULONG got = 12345;
    EXPECT_EQ(s->Read(bytes.data(), count, &got), expected);
    bytes.resize(got);
    return bytes;
  }
  std::uint64_t Position(IStream* s) {
    ULARGE_INTEGER at;
    EXPECT_EQ(s->Seek(Move(0), STREAM_SEEK_CUR, &at), S_OK);
    return at.QuadPart;
  }
  static std::vector<BYTE> Pcm(std::size_t from, std::size_t count) {
    return std::vector<BYTE>(pcm->begin() + static_cast<std::ptrdiff_t>(from),
                             pcm->begin() + static_cast<std::ptrdiff_t>(from + count));
  }

  static fs::path* folder;
  static std::vector<BYTE>* pcm;
  COggStream* stream = nullptr;
};

fs::path* OggStreamTest::folder = nullptr;
std::vector<BYTE>* OggStreamTest::pcm = nullptr;

TEST_F(OggStreamTest, HeaderDescribesTheDecodedData) {
  EXPECT_EQ(pcm->size(), 400000u);  // 100,000 stereo sample frames
  std::vector<BYTE> h = Read(stream, 44);
  ASSERT_EQ(h.size(), 44u);
  EXPECT_EQ(std::memcmp(h.data(), "RIFF", 4), 0);
  EXPECT_EQ(Le32(&h[4]), 400036u);
  EXPECT_EQ(std::memcmp(&h[8], "WAVEfmt ", 8), 0);
  EXPECT_EQ(Le32(&h[16]), 16u);
  EXPECT_EQ(Le16(&h[20]), 1);
  EXPECT_EQ(Le16(&h[22]), 2);
  EXPECT_EQ(Le32(&h[24]), 44100u);
  EXPECT_EQ(Le32(&h[28]), 176400u);
  EXPECT_EQ(Le16(&h[32]), 4);
  EXPECT_EQ(Le16(&h[34]), 16);
  EXPECT_EQ(std::memcmp(&h[36], "data", 4), 0);
  EXPECT_EQ(Le32(&h[40]), 400000u);
  ULARGE_INTEGER end;
  ASSERT_EQ(stream->Seek(Move(0), STREAM_SEEK_END, &end), S_OK);
  EXPECT_EQ(end.QuadPart, 400044u);

  auto* mono = new COggStream();
  ASSERT_EQ(mono->OpenA((*folder / "mono.ogg").c_str()), S_OK);
  h = Read(mono, 44);
  EXPECT_EQ(Le16(&h[22]), 1);
  EXPECT_EQ(Le32(&h[24]), 22050u);
  EXPECT_EQ(Le32(&h[28]), 44100u);
  EXPECT_EQ(Le16(&h[32]), 2);
  EXPECT_EQ(Le32(&h[40]), 10000u);
  mono->Release();
}

TEST_F(OggStreamTest, ReadsAcrossTheEndOfTheHeader) {
  std::vector<BYTE> first = Read(stream, 100);
  ASSERT_EQ(first.size(), 100u);
  EXPECT_EQ(std::vector<BYTE>(first.begin() + 44, first.end()), Pcm(0, 56));
  EXPECT_EQ(Position(stream), 100u);
  // Reading on needs no seek: the decoder continues where it stopped.
  EXPECT_EQ(Read(stream, 1000), Pcm(56, 1000));

  ASSERT_EQ(stream->Seek(Move(40), STREAM_SEEK_SET, nullptr), S_OK);
  std::vector<BYTE> across = Read(stream, 8);
  ASSERT_EQ(across.size(), 8u);
  EXPECT_EQ(std::memcmp(across.data(), "\x80\x1A\x06\x00", 4), 0);  // the data size, 400,000
  EXPECT_EQ(std::vector<BYTE>(across.begin() + 4, across.end()), Pcm(0, 4));
  // Reads of any size, also ones that end inside a sample frame, join up.
  ASSERT_EQ(stream->Seek(Move(44), STREAM_SEEK_SET, nullptr), S_OK);
  std::vector<BYTE> pieces;
  for (ULONG size : {3u, 1u, 5u, 2u, 7u, 4098u}) {
    std::vector<BYTE> piece = Read(stream, size);
    EXPECT_EQ(piece.size(), size);
    pieces.insert(pieces.end(), piece.begin(), piece.end());
  }
  EXPECT_EQ(pieces, Pcm(0, pieces.size()));
  // A read that ends exactly at the header's end touches no sample.
  ASSERT_EQ(stream->Seek(Move(10), STREAM_SEEK_SET, nullptr), S_OK);
  EXPECT_EQ(Read(stream, 34).size(), 34u);
  EXPECT_EQ(Position(stream), 44u);
}

TEST_F(OggStreamTest, SeeksToTheStartOfASampleFrame) {
  struct Case {
    const char* name;
    std::int64_t move;
    DWORD origin;
    std::uint64_t position;
    std::size_t pcmAt;  // where in the samples the next data bytes come from
  };
  const Case cases[] = {
      {"to the first sample", 44, STREAM_SEEK_SET, 44, 0},
      {"inside the first frame", 45, STREAM_SEEK_SET, 45, 0},
      {"to frame 1000", 44 + 4000, STREAM_SEEK_SET, 4044, 4000},
      {"into frame 1000", 44 + 4002, STREAM_SEEK_SET, 4046, 4000},
      {"back from the end", -400, STREAM_SEEK_END, 399644, 399600},
      {"forward from frame 1000", 4000, STREAM_SEEK_CUR, 8044, 8000},
  };
  ASSERT_EQ(stream->Seek(Move(4044), STREAM_SEEK_SET, nullptr), S_OK);
  for (const Case& c : cases) {
    if (c.origin == STREAM_SEEK_CUR) {
      ASSERT_EQ(stream->Seek(Move(4044), STREAM_SEEK_SET, nullptr), S_OK);
    }
    ULARGE_INTEGER at;
    ASSERT_EQ(stream->Seek(Move(c.move), c.origin, &at), S_OK) << c.name;
    EXPECT_EQ(at.QuadPart, c.position) << c.name;
    EXPECT_EQ(Read(stream, 16), Pcm(c.pcmAt, 16)) << c.name;
  }
  // Back into the header: the header again, then the first samples.
  ASSERT_EQ(stream->Seek(Move(0), STREAM_SEEK_SET, nullptr), S_OK);
  std::vector<BYTE> again = Read(stream, 60);
  EXPECT_EQ(std::vector<BYTE>(again.begin() + 44, again.end()), Pcm(0, 16));
  // A position before the start is refused and leaves the position.
  EXPECT_TRUE(FAILED(stream->Seek(Move(-100), STREAM_SEEK_CUR, nullptr)));
  EXPECT_EQ(Position(stream), 60u);
}

TEST_F(OggStreamTest, EndOfTheData) {
  ASSERT_EQ(stream->Seek(Move(-12), STREAM_SEEK_END, nullptr), S_OK);
  EXPECT_EQ(Read(stream, 100), Pcm(399988, 12));
  EXPECT_TRUE(Read(stream, 100).empty());
  // Inside the last frame: no byte beyond the stated size.
  ASSERT_EQ(stream->Seek(Move(-2), STREAM_SEEK_END, nullptr), S_OK);
  EXPECT_EQ(Read(stream, 100).size(), 2u);
  EXPECT_EQ(Position(stream), 400044u);
  for (std::int64_t beyond : {0, 4, 1000000}) {
    ASSERT_EQ(stream->Seek(Move(beyond), STREAM_SEEK_END, nullptr), S_OK);
    EXPECT_TRUE(Read(stream, 100).empty()) << beyond;
  }
}

TEST_F(OggStreamTest, CloneReadsTheSameDataOnItsOwn) {
  ASSERT_EQ(stream->Seek(Move(44 + 8000), STREAM_SEEK_SET, nullptr), S_OK);
  IStream* clone = nullptr;
  ASSERT_EQ(stream->Clone(&clone), S_OK);
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(Position(clone), 8044u);
  EXPECT_EQ(Read(clone, 64), Pcm(8000, 64));
  EXPECT_EQ(Read(stream, 32), Pcm(8000, 32));  // the original did not move
  clone->Release();
}

TEST_F(OggStreamTest, AnswersAsAStreamOnly) {
  for (const IID* iid : {&IID_IUnknown, &IID_ISequentialStream, &IID_IStream}) {
    void* object = nullptr;
    ASSERT_EQ(stream->QueryInterface(*iid, &object), S_OK);
    EXPECT_EQ(object, static_cast<IStream*>(stream));
    EXPECT_EQ(stream->Release(), 1u);
  }
  void* object = &object;
  EXPECT_EQ(stream->QueryInterface(IID_IDirectMusicSegment8, &object), E_NOINTERFACE);
  EXPECT_EQ(object, nullptr);
  ULARGE_INTEGER zero{};
  STATSTG stat{};
  BYTE b = 0;
  EXPECT_EQ(stream->Write(&b, 1, nullptr), E_NOTIMPL);
  EXPECT_EQ(stream->SetSize(zero), E_NOTIMPL);
  EXPECT_EQ(stream->CopyTo(nullptr, zero, nullptr, nullptr), E_NOTIMPL);
  EXPECT_EQ(stream->Commit(0), E_NOTIMPL);
  EXPECT_EQ(stream->Revert(), E_NOTIMPL);
  EXPECT_EQ(stream->LockRegion(zero, zero, 0), E_NOTIMPL);
  EXPECT_EQ(stream->UnlockRegion(zero, zero, 0), E_NOTIMPL);
  EXPECT_EQ(stream->Stat(&stat, 0), E_NOTIMPL);
}

TEST_F(OggStreamTest, RefusesFilesItCannotDecode) {
  sound_test::WriteBytes(*folder / "broken.ogg", "OggS but nothing after it");
  sound_test::WriteConstantWav(*folder / "wave.ogg", 100, 0.1);
  const std::string longName(300, 'x');
  for (const std::string& name : {(*folder / "missing.ogg").string(), (*folder / "broken.ogg").string(),
                                  (*folder / "wave.ogg").string(), longName}) {
    auto* s = new COggStream();
    EXPECT_TRUE(FAILED(s->OpenA(name.c_str()))) << name;
    EXPECT_EQ(Read(s, 10, E_FAIL).size(), 0u);  // nothing to read, and no crash
    s->Release();
  }
  // Damaged music files never reach the decoding library: a page whose checksum fails, a file
  // cut inside a page, two streams one after the other (the library leaks on damaged chains),
  // a set-up header whose codebook lengths overfill their code (the library fails on it only
  // when it first decodes, and is left half set up), set-up headers stating codebooks of
  // millions of entries in a few bytes (one overruns the library's stack as it sets up, hundreds
  // take gigabytes), 64 residues sharing one classification codebook of 65,536 entries (a look-up
  // table of 65,536 allocations each: 360 MB from 1 KB), and comment headers the game has no use
  // for: thousands of empty comments (the library allocates three blocks for each four bytes), a
  // comment of 64 KiB, and a count of comments that runs past the header; and nine channels.
  std::ifstream in(*folder / "mono.ogg", std::ios::binary);
  const std::string good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string flipped = good;
  flipped[flipped.size() / 2] ^= 0x10;
  sound_test::WriteBytes(*folder / "flipped.ogg", flipped);
  sound_test::WriteBytes(*folder / "cut.ogg", good.substr(0, good.size() - 10));
  std::string second = good;
  fuzz::EditOggPages(reinterpret_cast<std::uint8_t*>(second.data()), second.size(),
                     [](ogg_page& page) { page.header[14] ^= 1; });  // another serial number
  sound_test::WriteBytes(*folder / "chained.ogg", good + second);
  std::string wide = good;  // nine channels: buffers the mixer has no use for
  fuzz::EditOggPages(reinterpret_cast<std::uint8_t*>(wide.data()), wide.size(), [](ogg_page& page) {
    if (ogg_page_bos(&page)) page.body[11] = 9;
  });
  sound_test::WriteBytes(*folder / "nine_channels.ogg", wide);
  const fs::path regressions = fs::path(BRISVANE_SOURCE_DIR) / "tests/fuzz/regressions/ogg";
  for (const fs::path& damaged : {*folder / "flipped.ogg", *folder / "cut.ogg", *folder / "chained.ogg",
                                  *folder / "nine_channels.ogg",
                                  regressions / "overfull_codebook.ogg", regressions / "codebook_2m_entries.ogg",
                                  regressions / "codebook_4m_entries.ogg", regressions / "many_large_codebooks.ogg",
                                  regressions / "residues_sharing_a_large_classbook.ogg",
                                  regressions / "many_empty_comments.ogg", regressions / "comment_of_64k.ogg",
                                  regressions / "comment_count_past_the_packet.ogg"}) {
    std::FILE* file = std::fopen(damaged.c_str(), "rb");
    ASSERT_NE(file, nullptr) << damaged;
    EXPECT_FALSE(IsPlayableOggFile(file)) << damaged;
    std::fclose(file);
    auto* s = new COggStream();
    EXPECT_EQ(s->OpenA(damaged.c_str()), E_FAIL) << damaged;
    s->Release();
  }
  // Headers within the limits still play: a codebook of 65,536 entries, codebooks with value
  // tables of both kinds, residues sharing a classification codebook, and a few comments.
  const fs::path seeds = fs::path(BRISVANE_SOURCE_DIR) / "tests/fuzz/seeds/ogg";
  for (const char* name : {"codebook_65536_entries.ogg", "codebook_value_tables.ogg",
                           "residues_sharing_a_classbook.ogg", "comments.ogg"}) {
    auto* s = new COggStream();
    EXPECT_EQ(s->OpenA((seeds / name).c_str()), S_OK) << name;
    EXPECT_EQ(Read(s, 4096).size(), 4096u) << name;
    s->Release();
  }
  COggDecoder decoder;
  DWORD got = 0;
  BYTE buffer[8];
  EXPECT_EQ(decoder.Read(buffer, 8, &got), E_FAIL);
  EXPECT_EQ(decoder.Open((*folder / "broken.ogg").c_str()), E_FAIL);
  EXPECT_EQ(decoder.Seek(0), E_FAIL);
}

}  // namespace
