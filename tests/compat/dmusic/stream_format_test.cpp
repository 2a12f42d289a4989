// Reading the WAVE header of a stream handed to the loader.
#include <dmusici.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "compat/dmusic/wave_file.h"
#include "compat/dmusic/test_sound_files.h"
#include "compat/dmusic/memory_stream.h"

namespace {

using sound_test::PutLe;

std::string Chunk(const std::string& id, const std::string& body) {
  std::string out = id;
  PutLe(out, static_cast<std::uint32_t>(body.size()), 4);
  out += body;
  if (body.size() & 1) out += '\0';
  return out;
}

// Builds the 16-byte PCM format body: tag, channels, rate, bytes per second, block align, then
// bits. For 44,100 Hz stereo 16-bit that gives 176,400 bytes per second and a block align of 4.
std::string Fmt(int tag, int channels, int rate, int bits) {
  std::string body;
  PutLe(body, static_cast<std::uint32_t>(tag), 2);
  PutLe(body, static_cast<std::uint32_t>(channels), 2);
  PutLe(body, static_cast<std::uint32_t>(rate), 4);
  PutLe(body, static_cast<std::uint32_t>(rate * channels * bits / 8), 4);
  PutLe(body, static_cast<std::uint32_t>(channels * bits / 8), 2);
  PutLe(body, static_cast<std::uint32_t>(bits), 2);
  return Chunk("fmt ", body);
}

// The RIFF size counts the four bytes of "WAVE" plus every chunk after it, but not the eight-byte
// RIFF header itself.
std::string Riff(const std::string& chunks) {
  std::string out = "RIFF";
  PutLe(out, static_cast<std::uint32_t>(4 + chunks.size()), 4);
  return out + "WAVE" + chunks;
}

TEST(StreamFormat, ReadsTheHeaderOrRefusesIt) {
  const std::string data(400, '\x01');
  struct Case {
    const char* name;
    std::string bytes;
    bool ok;
    int channels, rate;
    std::uint64_t offset, size;
  };
  // Expected offsets: 12 bytes of RIFF header, 24 of fmt chunk and 8 of data header make 44. The
  // padded LIST chunk adds 12 more, giving 56.
  const Case cases[] = {
      {"canonical stereo", Riff(Fmt(1, 2, 44100, 16) + Chunk("data", data)), true, 2, 44100, 44, 400},
      {"mono", Riff(Fmt(1, 1, 22050, 16) + Chunk("data", data)), true, 1, 22050, 44, 400},
      {"a chunk of odd size before data", Riff(Fmt(1, 2, 44100, 16) + Chunk("LIST", "abc") + Chunk("data", data)),
       true, 2, 44100, 56, 400},
      {"8-bit samples", Riff(Fmt(1, 2, 44100, 8) + Chunk("data", data)), false, 0, 0, 0, 0},
      {"not PCM", Riff(Fmt(2, 2, 44100, 16) + Chunk("data", data)), false, 0, 0, 0, 0},
      {"three channels", Riff(Fmt(1, 3, 44100, 16) + Chunk("data", data)), false, 0, 0, 0, 0},
      {"data before its format", Riff(Chunk("data", data) + Fmt(1, 2, 44100, 16)), false, 0, 0, 0, 0},
      {"no data chunk", Riff(Fmt(1, 2, 44100, 16)), false, 0, 0, 0, 0},
      {"not RIFF", "OggS" + std::string(60, '\0'), false, 0, 0, 0, 0},
      {"cut inside the header", Riff(Fmt(1, 2, 44100, 16)).substr(0, 30), false, 0, 0, 0, 0},
      {"empty", "", false, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // The stream is created holding one reference, which the Release at the end of the loop drops,
    // so each case's stream is freed.
    auto* stream = new sound_test::MemoryStream(c.bytes);
    compat::StreamFormat format;
    EXPECT_EQ(compat::ReadStreamFormat(stream, &format), c.ok) << c.name;
    // Format fields are checked only on success; a refused header leaves nothing defined to
    // compare.
    if (c.ok) {
      EXPECT_EQ(format.channels, c.channels) << c.name;
      EXPECT_EQ(format.rate, c.rate) << c.name;
      EXPECT_EQ(format.dataOffset, c.offset) << c.name;
      EXPECT_EQ(format.dataBytes, c.size) << c.name;
    }
    stream->Release();
  }
}

}  // namespace
