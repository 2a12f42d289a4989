// A piece of text repeated, for inputs made of many like parts (deep names, long lists).
#pragma once

#include <cstddef>
#include <string>

inline std::string Repeat(std::size_t count, const std::string& piece) {
  std::string s;
  s.reserve(count * piece.size());
  for (std::size_t i = 0; i < count; ++i) s += piece;
  return s;
}
