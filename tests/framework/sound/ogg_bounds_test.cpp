// The bounds a music file's headers are held to before the decoding library sees them, on both
// sides: files built here with headers just inside every bound play, and ones just past a bound
// are refused. The set-up headers hold codebooks of many entries stated in a few bytes (code
// lengths given as counts per length), one floor or more and one residue; the audio is silence.
#include <gtest/gtest.h>

#include <ogg/ogg.h>

#include <cstdio>
#include <string>
#include <vector>

#include "compat/dmusic/test_sound_files.h"
#include "framework/sound/ogg_check.h"
#include "framework/sound/ogg_stream.h"

namespace {

namespace fs = std::filesystem;

// A packet's bits, lowest first, as the Vorbis headers lay them out.
class Packet {
 public:
  explicit Packet(const std::string& start) {
    oggpack_writeinit(&bits_);
    for (char c : start) Put(static_cast<unsigned char>(c), 8);
  }
  ~Packet() { oggpack_writeclear(&bits_); }
  Packet(const Packet&) = delete;
  Packet& operator=(const Packet&) = delete;
  Packet& Put(unsigned long value, int count) {
    oggpack_write(&bits_, value, count);
    return *this;
  }
  std::string Bytes() {
    return std::string(reinterpret_cast<const char*>(oggpack_get_buffer(&bits_)),
                       static_cast<std::size_t>(oggpack_bytes(&bits_)));
  }

 private:
  oggpack_buffer bits_;
};

int BitsOf(unsigned long v) {
  int bits = 0;
  for (; v; v >>= 1) ++bits;
  return bits;
}

std::string IdentificationHeader(int channels) {
  Packet p("\x01vorbis");
  p.Put(0, 32).Put(static_cast<unsigned long>(channels), 8).Put(22050, 32);
  p.Put(0, 32).Put(64000, 32).Put(0, 32);  // bit rates
  p.Put(8, 4).Put(11, 4).Put(1, 1);         // blocks of 256 and 2,048 samples
  return p.Bytes();
}

// A comment header of `bytes` bytes in all, holding `count` comments of about equal length (at
// least two bytes each); without comments, `bytes` is left at 0.
std::string CommentHeader(long count, std::size_t bytes) {
  const std::string vendor = "bounds";
  std::string p = "\x03vorbis";
  sound_test::PutLe(p, static_cast<std::uint32_t>(vendor.size()), 4);
  p += vendor;
  sound_test::PutLe(p, static_cast<std::uint32_t>(count), 4);
  const std::size_t fixed = p.size() + 4 * static_cast<std::size_t>(count) + 1;
  std::size_t text = count > 0 ? bytes - fixed : 0;
  for (long i = 0; i < count; ++i) {
    const std::size_t length = i + 1 < count ? text / static_cast<std::size_t>(count - i) : text;
    text -= length;
    sound_test::PutLe(p, static_cast<std::uint32_t>(length), 4);
    p += "K=" + std::string(length - 2, 'v');
  }
  p += '\x01';
  return p;
}

struct Codebook {
  unsigned long entries;  // at least 2
  unsigned long dim = 1;
};

// A set-up header of the given codebooks, each with a complete code of lengths L and L + 1 and no
// value table; `floors` floors of type 1 without partitions; one residue whose classification
// book is the first codebook, with one classification; one mapping and one mode of short blocks.
std::string SetupHeader(const std::vector<Codebook>& books, int floors) {
  Packet p("\x05vorbis");
  p.Put(books.size() - 1, 8);
  for (const Codebook& book : books) {
    p.Put(0x564342, 24).Put(book.dim, 16).Put(book.entries, 24);
    const int shortest = BitsOf(book.entries) - 1;
    const unsigned long shorter = (2ul << shortest) - book.entries;  // codes of the shortest length
    p.Put(1, 1).Put(static_cast<unsigned long>(shortest - 1), 5);    // ordered
    p.Put(shorter, BitsOf(book.entries));
    if (shorter < book.entries) p.Put(book.entries - shorter, BitsOf(book.entries - shorter));
    p.Put(0, 4);  // no value table
  }
  p.Put(0, 6).Put(0, 16);  // one time-domain transform
  p.Put(static_cast<unsigned long>(floors - 1), 6);
  for (int i = 0; i < floors; ++i) p.Put(1, 16).Put(0, 5).Put(0, 2).Put(8, 4);
  p.Put(0, 6);                                                   // one residue:
  p.Put(0, 16).Put(0, 24).Put(0, 24).Put(0, 24).Put(0, 6).Put(0, 8);  // one classification, book 0
  p.Put(0, 3).Put(0, 1);
  p.Put(0, 6).Put(0, 16).Put(0, 1).Put(0, 1).Put(0, 2).Put(0, 8).Put(0, 8).Put(0, 8);  // one mapping
  p.Put(0, 6).Put(0, 1).Put(0, 16).Put(0, 16).Put(0, 8);                               // one mode
  p.Put(1, 1);
  return p.Bytes();
}

// A stream of the three headers and 63 × 128 sample frames of silence (one byte per packet).
std::string OggFile(const std::string& setup, const std::string& comments = CommentHeader(0, 0), int channels = 1) {
  const std::string identification = IdentificationHeader(channels);
  ogg_stream_state stream;
  ogg_stream_init(&stream, 0x5EED);
  std::string out;
  auto flush = [&] {
    ogg_page page;
    while (ogg_stream_flush(&stream, &page) != 0) {
      out.append(reinterpret_cast<const char*>(page.header), static_cast<std::size_t>(page.header_len));
      out.append(reinterpret_cast<const char*>(page.body), static_cast<std::size_t>(page.body_len));
    }
  };
  long number = 0;
  auto put = [&](const std::string& bytes, ogg_int64_t granule, bool last) {
    ogg_packet packet{};
    packet.packet = reinterpret_cast<unsigned char*>(const_cast<char*>(bytes.data()));
    packet.bytes = static_cast<long>(bytes.size());
    packet.b_o_s = number == 0;
    packet.e_o_s = last;
    packet.granulepos = granule;
    packet.packetno = number++;
    ogg_stream_packetin(&stream, &packet);
  };
  put(identification, 0, false);
  flush();
  put(comments, 0, false);
  put(setup, 0, false);
  flush();
  for (int i = 0; i < 64; ++i) put(std::string(1, '\0'), i * 128, i == 63);
  flush();
  ogg_stream_clear(&stream);
  return out;
}

constexpr unsigned long kLargest = 65536;  // entries of a codebook

class OggBounds : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { folder_ = new fs::path(sound_test::MakeTempFolder("ogg-bounds")); }
  static void TearDownTestSuite() {
    fs::remove_all(*folder_);
    delete folder_;
  }

  struct Case {
    const char* name;
    std::string file;
  };

  static bool Checked(const fs::path& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    const bool playable = IsPlayableOggFile(file);
    std::fclose(file);
    return playable;
  }

  static fs::path* folder_;
};

fs::path* OggBounds::folder_ = nullptr;

// Codebooks, floors and residues together: what the library holds for them (24 bytes an entry,
// about 40 KiB a floor, 8 KiB a residue) is held to 4 MiB. Two codebooks of 65,536 entries take
// 3 MiB, so the third one's size and the number of floors carry each header across the bound.
TEST_F(OggBounds, HeadersJustInsideEveryBoundPlay) {
  const Case cases[] = {
      {"a set-up of 3.9 MiB", OggFile(SetupHeader({{kLargest}, {kLargest}, {37000}}, 1))},
      {"a codebook of 2^20 values", OggFile(SetupHeader({{kLargest, 16}}, 1))},
      {"1,024 comments in 64 KiB", OggFile(SetupHeader({{4}}, 1), CommentHeader(1024, 65536))},
      {"eight channels", OggFile(SetupHeader({{4}}, 1), CommentHeader(0, 0), 8)},
  };
  for (const Case& c : cases) {
    const fs::path path = *folder_ / "inside.ogg";
    sound_test::WriteBytes(path, c.file);
    EXPECT_TRUE(Checked(path)) << c.name;
    auto* stream = new COggStream();
    EXPECT_EQ(stream->OpenA(path.c_str()), S_OK) << c.name;
    std::vector<BYTE> bytes(4096);
    ULONG got = 0;
    EXPECT_EQ(stream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &got), S_OK) << c.name;
    EXPECT_EQ(got, bytes.size()) << c.name;
    stream->Release();
  }
}

TEST_F(OggBounds, HeadersJustPastABoundAreRefused) {
  const Case cases[] = {
      // Far below what a bound of a few megabytes more would let through.
      {"a set-up of 4.1 MiB", OggFile(SetupHeader({{kLargest}, {kLargest}, {45000}}, 1))},
      // The set-up of 3.9 MiB above, with seven floors more.
      {"a set-up that its floors take to 4.2 MiB", OggFile(SetupHeader({{kLargest}, {kLargest}, {37000}}, 8))},
      {"a codebook of 65,537 entries", OggFile(SetupHeader({{kLargest + 1}}, 1))},
      {"a codebook of 2^20 + 65,536 values", OggFile(SetupHeader({{kLargest, 17}}, 1))},
      {"1,025 comments", OggFile(SetupHeader({{4}}, 1), CommentHeader(1025, 8000))},
      {"a comment header of 64 KiB and a byte", OggFile(SetupHeader({{4}}, 1), CommentHeader(1024, 65537))},
      {"nine channels", OggFile(SetupHeader({{4}}, 1), CommentHeader(0, 0), 9)},
  };
  for (const Case& c : cases) {
    const fs::path path = *folder_ / "past.ogg";
    sound_test::WriteBytes(path, c.file);
    EXPECT_FALSE(Checked(path)) << c.name;
    auto* stream = new COggStream();
    EXPECT_EQ(stream->OpenA(path.c_str()), E_FAIL) << c.name;
    stream->Release();
  }
}

}  // namespace
