// Text of a fixed capacity, as the line fields and name results are: an assignment or append
// beyond the capacity keeps the leading characters. No heap, no general-purpose overhead.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>

// A short piece of text kept in K characters, so that it is copied with one fixed-size move.
template <size_t K>
struct PaddedText {
  char Text[K] = {};
  uint8_t Size = 0;
  constexpr PaddedText() = default;
  // A text longer than K does not compile in a constant table.
  constexpr PaddedText(std::string_view text) {  // NOLINT: converts like a string
    if (text.size() > K) throw "text longer than its room";
    for (size_t i = 0; i < text.size(); ++i) Text[i] = text[i];
    Size = static_cast<uint8_t>(text.size());
  }
  constexpr operator std::string_view() const { return {Text, Size}; }  // NOLINT
};

template <size_t N>
class ShortText {
 public:
  static constexpr size_t Capacity = N;
  ShortText() = default;
  ShortText(std::string_view text) { assign(text); }  // NOLINT: converts like a string
  ShortText(const char* text) { assign(text); }       // NOLINT
  ShortText& operator=(std::string_view text) { return assign(text); }
  ShortText& operator=(const char* text) { return assign(text); }
  ShortText& operator=(const std::string& text) { return assign(text); }

  ShortText& assign(std::string_view text) {
    size_ = 0;
    return append(text.data(), text.size());
  }
  ShortText& append(const char* text, size_t count) {
    const size_t n = std::min(count, N - size_);
    // Texts here are a few characters long: a plain copy beats a library call.
    for (size_t i = 0; i < n; ++i) data_[size_ + i] = text[i];
    size_ += n;
    return *this;
  }
  ShortText& operator+=(std::string_view text) { return append(text.data(), text.size()); }
  ShortText& operator+=(const char* text) { return append(text, std::strlen(text)); }
  // A padded piece: all K characters are copied when they fit, and the first Size count.
  template <size_t K>
  ShortText& operator+=(const PaddedText<K>& piece) {
    if (size_ + K > N) return append(piece.Text, piece.Size);
    std::memcpy(data_ + size_, piece.Text, K);
    size_ += piece.Size;
    return *this;
  }
  template <size_t K>
  ShortText& operator=(const PaddedText<K>& piece) {
    size_ = 0;
    return *this += piece;
  }
  ShortText& operator+=(char c) {
    if (size_ < N) data_[size_++] = c;
    return *this;
  }

  // For texts built in place: room for N characters, of which the first n then count.
  char* buffer() { return data_; }
  void set_size(size_t n) { size_ = std::min(n, N); }

  void clear() { size_ = 0; }
  bool empty() const { return size_ == 0; }
  size_t size() const { return size_; }
  const char* data() const { return data_; }
  char operator[](size_t i) const { return data_[i]; }
  char back() const { return data_[size_ - 1]; }
  std::string str() const { return std::string(data_, size_); }
  operator std::string_view() const { return std::string_view(data_, size_); }  // NOLINT

  friend bool operator==(const ShortText& a, const ShortText& b) { return std::string_view(a) == std::string_view(b); }
  friend bool operator==(const ShortText& a, std::string_view b) { return std::string_view(a) == b; }
  friend bool operator==(const ShortText& a, const char* b) { return std::string_view(a) == std::string_view(b); }
  friend bool operator==(const ShortText& a, const std::string& b) { return std::string_view(a) == std::string_view(b); }
  friend std::string operator+(const char* a, const ShortText& b) { return std::string(a) += std::string_view(b); }
  friend std::string operator+(const std::string& a, const ShortText& b) { return std::string(a) += std::string_view(b); }
  friend std::string operator+(std::string&& a, const ShortText& b) { return std::move(a += std::string_view(b)); }
  friend std::string operator+(const ShortText& a, const char* b) { return a.str() += b; }
  friend std::string operator+(const ShortText& a, const std::string& b) { return a.str() += b; }
  friend std::ostream& operator<<(std::ostream& out, const ShortText& text) { return out << std::string_view(text); }

 private:
  size_t size_ = 0;
  char data_[N];
};

// Capacities of the fields that hold operand and name text.
using LineField = ShortText<60>;
using NameText = ShortText<20>;

template <size_t N>
void SetText(ShortText<N>& field, std::string_view text) {
  field.assign(text);
}
