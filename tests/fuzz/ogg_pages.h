// Rewrites the whole Ogg pages in a byte buffer: `edit` may change each page's header or body in
// place, then the page's checksum is set again. Bytes outside whole pages are left alone.
#pragma once

#include <ogg/ogg.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace fuzz {

template <class Edit>
void EditOggPages(std::uint8_t* data, std::size_t size, Edit edit) {
  constexpr std::size_t kHeader = 27;
  for (std::size_t at = 0; at + kHeader <= size;) {
    if (std::memcmp(data + at, "OggS", 4) != 0) {
      ++at;
      continue;
    }
    const std::size_t segments = data[at + 26];
    if (at + kHeader + segments > size) break;
    std::size_t body = 0;
    for (std::size_t i = 0; i < segments; ++i) body += data[at + kHeader + i];
    const std::size_t headerBytes = kHeader + segments;
    if (at + headerBytes + body > size) break;
    ogg_page page{data + at, static_cast<long>(headerBytes), data + at + headerBytes, static_cast<long>(body)};
    edit(page);
    ogg_page_checksum_set(&page);
    at += headerBytes + body;
  }
}

}  // namespace fuzz
