// What the decoding library is not trusted with. On damaged files that look like a chain of
// streams it leaks while it searches them for their links, and has been seen to corrupt its heap;
// a set-up header with a codebook of no dimensions makes it divide by zero while decoding. A
// codebook's entries can be stated in a few bits (lengths given as counts per length), yet the
// library holds several words per entry, sets up each codebook's decoding table with a stack
// buffer of one pointer per used entry (a few million entries overrun the stack), and keeps every
// codebook of the header at once (hundreds of large ones take gigabytes). Music files are single
// undamaged streams whose codebooks have at most a few thousand entries, so anything else is
// refused before the library opens it.
#include "framework/sound/ogg_check.h"

#include <ogg/ogg.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

constexpr long kMaxFileBytes = 64L << 20;
constexpr long kScanBytes = 16384;
constexpr int kSetupPacket = 2;  // identification, comment, set-up
constexpr long kCodebookSync = 0x564342;

// An encoder's largest codebooks have a few thousand entries of up to eight dimensions, and a
// whole set-up header of them sets up in well under a megabyte.
constexpr long kMaxCodebookEntries = 1L << 16;
constexpr std::uint64_t kMaxCodebookValues = 1u << 20;  // entries x dimensions, or lattice values
constexpr std::uint64_t kMaxSetupBytes = 16u << 20;
// What the library holds per used entry of a codebook once it is set up (code, sorted code, index,
// length, the stack pointer of the set-up, and the entry's length in the header's form) and per
// value of its vector table (the unpacked value and the decoded float).
constexpr std::uint64_t kBytesPerEntry = 24;
constexpr std::uint64_t kBytesPerValue = 8;

int BitsOf(std::uint64_t v) {
  int bits = 0;
  for (; v; v >>= 1) ++bits;
  return bits;
}

// The number of values per dimension of a lattice codebook: the largest r with r^dim <= entries.
std::uint64_t LatticeValues(long entries, long dim) {
  const auto limit = static_cast<std::uint64_t>(entries);
  auto power = [&](std::uint64_t v) {  // v^dim, or limit + 1 when it is larger than the limit
    std::uint64_t acc = 1;
    for (long i = 0; i < dim; ++i) {
      if (v != 0 && acc > limit / v) return limit + 1;
      acc *= v;
    }
    return acc;
  };
  auto r = static_cast<std::uint64_t>(std::floor(std::pow(static_cast<double>(entries), 1.0 / static_cast<double>(dim))));
  while (r > 1 && power(r) > limit) --r;
  while (power(r + 1) <= limit) ++r;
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
bool ReadCodebook(oggpack_buffer* b, std::uint64_t* bytes) {
  if (oggpack_read(b, 24) != kCodebookSync) return false;
  const long dim = oggpack_read(b, 16);
  const long entries = oggpack_read(b, 24);
  if (dim < 1 || entries < 1 || entries > kMaxCodebookEntries) return false;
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

bool SetupHeaderIsUsable(const ogg_packet& packet) {
  if (packet.bytes < 8 || packet.packet[0] != 5 || std::memcmp(packet.packet + 1, "vorbis", 6) != 0) return false;
  oggpack_buffer b;
  oggpack_readinit(&b, packet.packet + 7, static_cast<int>(packet.bytes - 7));
  const long books = oggpack_read(&b, 8);
  if (books < 0) return false;
  std::uint64_t bytes = 0;
  for (long i = 0; i <= books; ++i)
    if (!ReadCodebook(&b, &bytes) || bytes > kMaxSetupBytes) return false;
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
      for (int got; ok && !setupChecked && (got = ogg_stream_packetout(&stream, &packet)) != 0;) {
        if (got < 0) ok = false;
        else if (packets++ == kSetupPacket) setupChecked = ok = SetupHeaderIsUsable(packet);
      }
    }
    if (n == 0) break;
  }
  // Bytes left over are the start of a page that the file cuts off.
  ok = ok && setupChecked && sync.fill == sync.returned;
  if (streamOpen) ogg_stream_clear(&stream);
  ogg_sync_clear(&sync);
  return ok && std::fseek(file, 0, SEEK_SET) == 0;
}
