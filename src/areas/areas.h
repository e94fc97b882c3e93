// Areas and data: the area list, program-area discovery and data directives.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "context/context.h"

// Progress letters of the discovery, handed to the console in batches: a console call for
// every letter cost more than the tracing itself. Waiting letters must be drained before
// anything else may write to the console, such as a fatal error.
class ProgressLetters {
 public:
  explicit ProgressLetters(Context& ctx) : ctx_(ctx) {}
  void Put(char letter) {
    letters_[count_++] = letter;
    if (count_ == letters_.size()) Drain();
  }
  // A few letters at once, with one test for room; handed on at the same places as one by one.
  void Put(std::string_view letters) {
    if (count_ + letters.size() > letters_.size()) {
      for (char letter : letters) Put(letter);
      return;
    }
    std::memcpy(letters_.data() + count_, letters.data(), letters.size());
    count_ += letters.size();
    if (count_ == letters_.size()) Drain();
  }
  // "Jsb" `count` times: jumps that went straight back.
  void PutBacks(size_t count) {
    static constexpr std::array<char, 510> Backs = [] {
      std::array<char, 510> text{};
      for (size_t i = 0; i < text.size(); ++i) text[i] = "Jsb"[i % 3];
      return text;
    }();
    while (count > 0) {
      const size_t fit = std::min(count, (letters_.size() - count_) / 3);
      if (fit == 0) {
        Put("Jsb");  // split at the end of the batch
        --count;
        continue;
      }
      std::memcpy(letters_.data() + count_, Backs.data(), fit * 3);
      count_ += fit * 3;
      count -= fit;
      if (count_ == letters_.size()) Drain();
    }
  }
  // Hands the waiting letters to the console, and shows them when the last showing was a
  // while ago, as the pass loop does with its stars.
  void Drain();

 private:
  Context& ctx_;
  std::array<char, 512> letters_{};
  size_t count_ = 0;
};

// Area list: a new list of one empty program area at addr, which becomes CurArea.
void NewAreaList(Context& ctx, uint32_t addr);
bool FindArea(const Context& ctx, uint32_t addr);
// std::bad_alloc when memory runs out.
AreaNode* InsertArea(Context& ctx, uint32_t addr);
// Sets the end of an area while the areas are being discovered.
void SetAreaEnd(Context& ctx, AreaNode* area, uint32_t end);
void MergeAreas(Context& ctx);

// Program-area discovery.
void PrepareAreas(Context& ctx);
void FindProgramAreas(Context& ctx);

// Data directives.
void EmitData(Context& ctx);
