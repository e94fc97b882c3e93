// Text read a word at a time: a word holds up to eight characters, the first in its low byte.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace words {
static_assert(std::endian::native == std::endian::little, "words are read with their first character low");

inline uint64_t Load64(const char* p) {
  uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

inline uint32_t Load32(const char* p) {
  uint32_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

// Up to eight characters as a word would hold them, for comparing with one.
template <size_t N>
constexpr uint64_t Text(const char (&s)[N]) {
  static_assert(N <= 9, "a word holds eight characters");
  uint64_t word = 0;
  for (size_t i = 0; i + 1 < N; ++i) word |= uint64_t{static_cast<unsigned char>(s[i])} << (8 * i);
  return word;
}
}  // namespace words
