// Answers to the questions: canned from /C: or typed on the console; number entry.
#include "dialog/dialog.h"
#include "output/console.h"
#include "output/text.h"

namespace {
constexpr size_t NumberCapacity = 60;  // only the first 60 characters of a number answer count
}

void SelectAnswer(Context& ctx) {
  ctx.CurrentAnswer.clear();
  // Zero means no /C: list was given; ReadAnswerList sets the counter to 1.
  if (ctx.NextAnswer == 0) return;
  int k = ctx.NextAnswer;
  // Counts on past 10, where CurrentAnswer stays empty and ReadAnswer turns to the console.
  ++ctx.NextAnswer;
  if (k >= 1 && k <= 10) ctx.CurrentAnswer = ctx.AnswerTable[k];
}

void ReadAnswer(Context& ctx) {
  SelectAnswer(ctx);
  // An empty entry, as in /C:0,,N, also makes this one question go to the console.
  if (!ctx.CurrentAnswer.empty()) {
    ctx.WorkLine = ctx.CurrentAnswer;
    ConsoleLine(ctx, ctx.WorkLine);
  } else {
    ctx.WorkLine = ConsoleReadLine(ctx);
  }
}

void ReadNumber(Context& ctx, uint16_t& result) {
  // ReadAnswer overwrites WorkLine, so the caller's text is put back afterwards, cut to the same
  // 60 characters.
  std::string saved = ctx.WorkLine.substr(0, NumberCapacity);
  ReadAnswer(ctx);
  std::string answer = ctx.WorkLine.substr(0, NumberCapacity);
  ctx.WorkLine = saved;
  result = 0;
  if (answer.empty()) answer = "0";
  bool hex = answer.compare(0, 3, "16'") == 0;
  for (size_t i = hex ? 3 : 0; i < answer.size(); ++i) {
    const char c = UpperCase(answer[i]);
    // The first character that is no digit ends the number and keeps what was read: 12AB gives 12.
    if (c < '0') break;
    unsigned digit;
    if (c <= '9') {
      digit = static_cast<unsigned>(c - '0');
    } else if (hex && c >= 'A' && c <= 'F') {
      digit = static_cast<unsigned>(c - 'A' + 10);
    } else {
      break;
    }
    // Wraps at 16 bits without an error: 70000 gives 4464.
    result = static_cast<uint16_t>(result * (hex ? 16u : 10u) + digit);
  }
}
