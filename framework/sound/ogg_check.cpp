// What the decoding library is not trusted with. On damaged files that look like a chain of
// streams it leaks while it searches them for their links, and has been seen to corrupt its heap;
// a set-up header with a codebook of no dimensions makes it divide by zero while decoding. A
// codebook's entries can be stated in a few bits (lengths given as counts per length), yet the
// library holds several words per entry, sets up each codebook's decoding table with a stack
// buffer of one pointer per used entry (a few million entries overrun the stack), and keeps every
// codebook of the header at once (hundreds of large ones take gigabytes). The headers around the
// codebooks amplify as much: the library allocates a string, a pointer and a length for each
// comment (four bytes in the file), and for each residue a look-up table with one allocation per
// row, as many rows as its classification codebook can have entries, whichever codebook it is and
// however many residues share it. Music files are single undamaged streams with no comments, a
// few residues and codebooks of at most a few thousand entries, so anything else is refused before
// the library opens it; what the whole set-up header makes the library hold is bounded at once.
#include "framework/sound/ogg_check.h"

#include <ogg/ogg.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr long kMaxFileBytes = 64L << 20;
constexpr long kScanBytes = 16384;
constexpr int kIdentificationPacket = 0;  // identification, comment, set-up
constexpr int kCommentPacket = 1;
constexpr int kSetupPacket = 2;
constexpr long kCodebookSync = 0x564342;

// The game reads no comments, and its music has none.
constexpr long kMaxCommentBytes = 64L << 10;
constexpr long kMaxComments = 1024;
// The header packets are put together in memory before they are checked, and a page can say that
// one goes on for tens of megabytes: more than the comment header and a set-up header within the
// limits below can take is refused while the pages come in.
constexpr long kMaxHeaderBytes = 8L << 20;

// The decoder keeps buffers of a long block for every channel: the format allows 255 channels of
// 8,192 samples, tens of megabytes. The mixer plays at most eight channels; the music has two.
constexpr long kMaxChannels = 8;

// An encoder's largest codebooks have a few thousand entries of up to eight dimensions, and a
// whole set-up header of them sets up in well under a megabyte.
constexpr long kMaxCodebookEntries = 1L << 16;
constexpr std::uint64_t kMaxCodebookValues = 1u << 20;  // entries x dimensions, or lattice values
constexpr std::uint64_t kMaxSetupBytes = 4u << 20;
// What the library holds per used entry of a codebook once it is set up (code, sorted code, index,
// length, the stack pointer of the set-up, and the entry's length in the header's form) and per
// value of its vector table (the unpacked value and the decoded float).
constexpr std::uint64_t kBytesPerEntry = 24;
constexpr std::uint64_t kBytesPerValue = 8;
// What the library holds for a floor whatever its content: a floor of type 0 keeps a map of half
// the long block, up to 4,096 words, for each block size.
constexpr std::uint64_t kBytesPerFloor = 40u << 10;
// A residue's description and look-up state besides its table of classifications (its books, its
// cascade, one list of books per classification).
constexpr std::uint64_t kBytesPerResidue = 8u << 10;

// What one allocation of `bytes` takes from the heap: blocks are rounded up to 16 bytes with a
// word of their own, and none is under 32 bytes.
constexpr std::uint64_t HeapBytes(std::uint64_t bytes) {
  return std::max<std::uint64_t>(32, (bytes + 8 + 15) / 16 * 16);
}

// What of a codebook the headers after it refer to.
struct Codebook {
  long dim = 0;
  long entries = 0;
};

int BitsOf(std::uint64_t v) {
  int bits = 0;
  for (; v; v >>= 1) ++bits;
  return bits;
}

// v^dim, or limit + 1 when that is larger than the limit.
std::uint64_t PowerUpTo(std::uint64_t v, long dim, std::uint64_t limit) {
  std::uint64_t acc = 1;
  for (long i = 0; i < dim; ++i) {
    if (v != 0 && acc > limit / v) return limit + 1;
    acc *= v;
  }
  return acc;
}

// The number of values per dimension of a lattice codebook: the largest r with r^dim <= entries.
std::uint64_t LatticeValues(long entries, long dim) {
  const auto limit = static_cast<std::uint64_t>(entries);
  auto r = static_cast<std::uint64_t>(std::floor(std::pow(static_cast<double>(entries), 1.0 / static_cast<double>(dim))));
  while (r > 1 && PowerUpTo(r, dim, limit) > limit) --r;
  while (PowerUpTo(r + 1, dim, limit) <= limit) ++r;
  return r;
}

bool Skip(oggpack_buffer* b, std::uint64_t bits) {
  const std::uint64_t left = static_cast<std::uint64_t>(b->storage) * 8 - static_cast<std::uint64_t>(oggpack_bits(b));
  if (bits > left) return false;
  while (bits > 0) {
    const std::uint64_t step = std::min<std::uint64_t>(bits, 1u << 30);
    oggpack_adv(b, static_cast<int>(step));
    bits -= step;
  }
  return true;
}

// One codebook of the set-up header, as the Vorbis format lays it out; false when it is cut off,
// has no dimensions, more entries or values than the limits above, or code lengths that do not
// make a complete prefix code (the library refuses those only when it first decodes, and is left
// half set up). Adds what the library will hold for it to *bytes.
bool ReadCodebook(oggpack_buffer* b, Codebook* book, std::uint64_t* bytes) {
  if (oggpack_read(b, 24) != kCodebookSync) return false;
  const long dim = oggpack_read(b, 16);
  const long entries = oggpack_read(b, 24);
  if (dim < 1 || entries < 1 || entries > kMaxCodebookEntries) return false;
  book->dim = dim;
  book->entries = entries;
  if (static_cast<std::uint64_t>(entries) * static_cast<std::uint64_t>(dim) > kMaxCodebookValues) return false;
  // Kraft's sum of the used entries' code lengths, in units of 2^-32: exactly 1 for a complete
  // code; a single entry may also have a code of length 1 alone.
  std::uint64_t kraft = 0;
  long used = 0;
  auto addCodes = [&](long length, long count) {
    if (length < 1 || length > 32) return false;
    kraft += static_cast<std::uint64_t>(count) << (32 - length);
    used += count;
    return true;
  };
  const long ordered = oggpack_read(b, 1);
  if (ordered == 0) {
    const long sparse = oggpack_read(b, 1);
    if (sparse < 0) return false;
    for (long i = 0; i < entries; ++i) {
      if (sparse && oggpack_read(b, 1) == 0) continue;
      if (!addCodes(oggpack_read(b, 5) + 1, 1)) return false;
    }
  } else if (ordered == 1) {
    long length = oggpack_read(b, 5) + 1;
    for (long i = 0; i < entries; ++length) {
      const long count = oggpack_read(b, BitsOf(static_cast<std::uint64_t>(entries - i)));
      if (count < 0 || count > entries - i || !addCodes(length, count)) return false;
      i += count;
    }
  } else {
    return false;
  }
  if (kraft != (std::uint64_t(1) << 32) && !(used == 1 && kraft == (std::uint64_t(1) << 31))) return false;
  *bytes += static_cast<std::uint64_t>(entries) * kBytesPerEntry;
  const long lookup = oggpack_read(b, 4);
  if (lookup == 0) return true;
  if (lookup != 1 && lookup != 2) return false;
  if (!Skip(b, 64)) return false;  // minimum and delta
  const long valueBits = oggpack_read(b, 4) + 1;
  if (valueBits < 1 || oggpack_read(b, 1) < 0) return false;
  const std::uint64_t values = lookup == 1 ? LatticeValues(entries, dim)
                                           : static_cast<std::uint64_t>(entries) * static_cast<std::uint64_t>(dim);
  if (values > kMaxCodebookValues) return false;
  *bytes += (values + static_cast<std::uint64_t>(used) * static_cast<std::uint64_t>(dim)) * kBytesPerValue;
  return Skip(b, values * static_cast<std::uint64_t>(valueBits));
}

// One floor; false when it is cut off or of no known type. Adds what the library holds for it.
bool ReadFloor(oggpack_buffer* b, std::uint64_t* bytes) {
  const long type = oggpack_read(b, 16);
  if (type == 0) {
    if (!Skip(b, 8 + 16 + 16 + 6 + 8)) return false;  // order, rate, bark map size, amplitude
    const long books = oggpack_read(b, 4) + 1;
    if (books < 1 || !Skip(b, static_cast<std::uint64_t>(books) * 8)) return false;
  } else if (type == 1) {
    const long partitions = oggpack_read(b, 5);
    if (partitions < 0) return false;
    long partitionClass[31];
    long classes = 0;
    for (long i = 0; i < partitions; ++i) {
      partitionClass[i] = oggpack_read(b, 4);
      if (partitionClass[i] < 0) return false;
      classes = std::max(classes, partitionClass[i] + 1);
    }
    long classDims[16];
    for (long i = 0; i < classes; ++i) {
      classDims[i] = oggpack_read(b, 3) + 1;
      const long subclassBits = oggpack_read(b, 2);
      if (subclassBits < 0) return false;
      if (subclassBits > 0 && !Skip(b, 8)) return false;  // master book
      if (!Skip(b, 8u << subclassBits)) return false;        // subclass books
    }
    if (!Skip(b, 2)) return false;  // multiplier
    const long rangeBits = oggpack_read(b, 4);
    if (rangeBits < 0) return false;
    for (long i = 0; i < partitions; ++i)
      if (!Skip(b, static_cast<std::uint64_t>(classDims[partitionClass[i]] * rangeBits))) return false;
  } else {
    return false;
  }
  *bytes += kBytesPerFloor;
  return true;
}

// One residue; false when it is cut off, of no known type, or its classification book is missing
// or has fewer entries than classifications^dimensions (the library refuses both). Adds what the
// library holds for it: its look-up table has a row of `dim` words, allocated on its own, for each
// of those combinations.
bool ReadResidue(oggpack_buffer* b, const std::vector<Codebook>& books, std::uint64_t* bytes) {
  const long type = oggpack_read(b, 16);
  if (type < 0 || type > 2 || !Skip(b, 24 + 24 + 24)) return false;  // begin, end, partition size
  const long classifications = oggpack_read(b, 6) + 1;
  const long classbook = oggpack_read(b, 8);
  if (classifications < 1 || classbook < 0 || static_cast<std::size_t>(classbook) >= books.size()) return false;
  std::uint64_t cascadeBooks = 0;
  for (long i = 0; i < classifications; ++i) {
    long cascade = oggpack_read(b, 3);
    const long more = oggpack_read(b, 1);
    if (more < 0) return false;
    if (more == 1) {
      const long high = oggpack_read(b, 5);
      if (high < 0) return false;
      cascade |= high << 3;
    }
    cascadeBooks += static_cast<std::uint64_t>(std::popcount(static_cast<unsigned long>(cascade)));
  }
  if (!Skip(b, cascadeBooks * 8)) return false;
  const Codebook& book = books[static_cast<std::size_t>(classbook)];
  const auto entries = static_cast<std::uint64_t>(book.entries);
  const std::uint64_t rows = PowerUpTo(static_cast<std::uint64_t>(classifications), book.dim, entries);
  if (rows > entries) return false;
  *bytes += kBytesPerResidue + rows * (sizeof(void*) + HeapBytes(static_cast<std::uint64_t>(book.dim) * sizeof(int)));
  return true;
}

// The set-up header up to its residues, summing what the library will hold for its codebooks,
// floors and residues. The mappings and modes after them are a few words each, at most 64 of each.
bool SetupHeaderIsUsable(const ogg_packet& packet) {
  if (packet.bytes < 8 || packet.packet[0] != 5 || std::memcmp(packet.packet + 1, "vorbis", 6) != 0) return false;
  oggpack_buffer b;
  oggpack_readinit(&b, packet.packet + 7, static_cast<int>(packet.bytes - 7));
  const long bookCount = oggpack_read(&b, 8) + 1;
  if (bookCount < 1) return false;
  std::vector<Codebook> books(static_cast<std::size_t>(bookCount));
  std::uint64_t bytes = 0;
  for (Codebook& book : books)
    if (!ReadCodebook(&b, &book, &bytes) || bytes > kMaxSetupBytes) return false;
  const long transforms = oggpack_read(&b, 6) + 1;  // placeholders of 16 bits
  if (transforms < 1 || !Skip(&b, static_cast<std::uint64_t>(transforms) * 16)) return false;
  const long floors = oggpack_read(&b, 6) + 1;
  if (floors < 1) return false;
  for (long i = 0; i < floors; ++i)
    if (!ReadFloor(&b, &bytes)) return false;
  const long residues = oggpack_read(&b, 6) + 1;
  if (residues < 1) return false;
  for (long i = 0; i < residues; ++i)
    if (!ReadResidue(&b, books, &bytes) || bytes > kMaxSetupBytes) return false;
  return true;
}

// The identification header: version 0, one to kMaxChannels channels, a sample rate.
bool IdentificationHeaderIsUsable(const ogg_packet& packet) {
  if (packet.bytes < 30 || packet.packet[0] != 1 || std::memcmp(packet.packet + 1, "vorbis", 6) != 0) return false;
  oggpack_buffer b;
  oggpack_readinit(&b, packet.packet + 7, static_cast<int>(packet.bytes - 7));
  const long version = oggpack_read(&b, 32);
  const long channels = oggpack_read(&b, 8);
  const long rate = oggpack_read(&b, 32);
  return version == 0 && channels >= 1 && channels <= kMaxChannels && rate > 0;
}

// The comment header: a vendor string, then a count of comments, each a length and its bytes.
// Every length must lie inside the packet, and the packet and the count within the limits above.
bool CommentHeaderIsUsable(const ogg_packet& packet) {
  if (packet.bytes < 7 || packet.bytes > kMaxCommentBytes || packet.packet[0] != 3 ||
      std::memcmp(packet.packet + 1, "vorbis", 6) != 0)
    return false;
  oggpack_buffer b;
  oggpack_readinit(&b, packet.packet + 7, static_cast<int>(packet.bytes - 7));
  auto skipString = [&b] {
    const long length = oggpack_read(&b, 32);
    return length >= 0 && Skip(&b, static_cast<std::uint64_t>(length) * 8);
  };
  if (!skipString()) return false;  // the vendor
  const long comments = oggpack_read(&b, 32);
  if (comments < 0 || comments > kMaxComments) return false;
  for (long i = 0; i < comments; ++i)
    if (!skipString()) return false;
  return true;
}

}  // namespace

bool IsPlayableOggFile(std::FILE* file) {
  if (std::fseek(file, 0, SEEK_END) != 0 || std::ftell(file) > kMaxFileBytes || std::fseek(file, 0, SEEK_SET) != 0)
    return false;
  ogg_sync_state sync;
  ogg_stream_state stream;
  ogg_sync_init(&sync);
  bool ok = true, streamOpen = false, setupChecked = false;
  long pages = 0;
  int packets = 0;
  while (ok) {
    char* buffer = ogg_sync_buffer(&sync, kScanBytes);
    const std::size_t n = buffer ? std::fread(buffer, 1, kScanBytes, file) : 0;
    ogg_sync_wrote(&sync, static_cast<long>(n));
    ogg_page page;
    for (int found; ok && (found = ogg_sync_pageseek(&sync, &page)) != 0;) {
      if (found < 0) {
        ok = false;  // bytes that belong to no intact page
        break;
      }
      if (pages++ == 0) {
        streamOpen = ogg_stream_init(&stream, ogg_page_serialno(&page)) == 0;
        ok = streamOpen;
      } else if (ogg_page_serialno(&page) != stream.serialno) {
        ok = false;
      }
      if (!ok || setupChecked) continue;
      ok = ogg_stream_pagein(&stream, &page) == 0;
      ogg_packet packet;
      for (int got; ok && !setupChecked && (got = ogg_stream_packetout(&stream, &packet)) != 0; ++packets) {
        if (got < 0) ok = false;
        else if (packets == kIdentificationPacket) ok = IdentificationHeaderIsUsable(packet);
        else if (packets == kCommentPacket) ok = CommentHeaderIsUsable(packet);
        else if (packets == kSetupPacket) setupChecked = ok = SetupHeaderIsUsable(packet);
      }
      if (!setupChecked && stream.body_fill - stream.body_returned > kMaxHeaderBytes) ok = false;
    }
    if (n == 0) break;
  }
  // Bytes left over are the start of a page that the file cuts off.
  ok = ok && setupChecked && sync.fill == sync.returned;
  if (streamOpen) ogg_stream_clear(&stream);
  ogg_sync_clear(&sync);
  return ok && std::fseek(file, 0, SEEK_SET) == 0;
}
