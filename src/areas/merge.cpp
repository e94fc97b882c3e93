// The end of the discovery: program areas that touch are joined, and data areas fill the gaps.
#include <chrono>
#include <new>

#include "areas/areas.h"
#include "output/console.h"
#include "output/fatal.h"

void ProgressLetters::Drain() {
  ConsoleWrite(ctx_, std::string_view(letters_.data(), count_));
  count_ = 0;
  constexpr auto Interval = std::chrono::milliseconds(20);
  const auto now = std::chrono::steady_clock::now();
  if (now - ctx_.LastProgressFlush >= Interval) {
    ConsoleFlush(ctx_);
    ctx_.LastProgressFlush = now;
  }
}

void MergeAreas(Context& ctx) {
  ConsoleWrite(ctx, "\r\n");
  ConsoleWrite(ctx, "Make Program areas contiguous: ");
  ProgressLetters letters(ctx);
  AreaNode* prev = ctx.Areas->Head();
  while (AreaList::Next(prev) != nullptr) {
    AreaNode* cur = AreaList::Next(prev);
    if (prev->End >= cur->Start) {
      letters.Put('.');
      ctx.Areas->JoinNext(prev);
      // Starting again at the head would pass the same areas unchanged and come back here.
    } else {
      prev = cur;
    }
  }
  letters.Drain();
  ConsoleWrite(ctx, "\r\n");
  ConsoleWrite(ctx, "Add Data areas: ");
  // A data area between prev and the area after it, up to end.
  const auto addData = [&](AreaNode* prev, uint32_t end) {
    letters.Put('D');
    try {
      ctx.Areas->AddAfter(prev, prev->End, end, false);
    } catch (const std::bad_alloc&) {
      letters.Drain();
      Fatal(ctx, FatalCode::OutOfMemory);
    }
  };
  for (prev = ctx.Areas->Head();; prev = AreaList::Next(prev)) {
    AreaNode* cur = AreaList::Next(prev);
    if (cur == nullptr) {
      if (prev->End < ctx.EndAddress) addData(prev, ctx.EndAddress);
      break;
    }
    if (prev->End < cur->Start) addData(prev, cur->Start);
  }
  letters.Drain();
  ConsoleFlush(ctx);
}
