// The processor's vectors as entry points (/V).
//
// 6502, 65C02, 65SC02: NMI at 16'FFFA, RESET at 16'FFFC, IRQ/BRK at 16'FFFE.
// 740 family (e.g. the 38000 series): seventeen vectors from 16'FFDC to 16'FFFD, RESET at
// 16'FFFC and the interrupt sources below it in falling priority, down to BRK at 16'FFDC;
// 16'FFFE-16'FFFF is reserved, though the family's earliest chips kept RESET there. Which source
// has which vector between them differs from chip to chip, so those are named by their address,
// and they are taken only when a trial trace from them is clean: a chip with a shorter table
// keeps code or data there.
#include <cstdio>

#include "analysis/analysis.h"

namespace {
constexpr uint32_t Melps740TableLow = 0xFFDC;
constexpr uint32_t ResetVector = 0xFFFC;

std::string VectorName(uint32_t address) {
  char text[16];
  std::snprintf(text, sizeof text, "VECTOR@%04X", static_cast<unsigned>(address));
  return text;
}

bool IsMelps(Variant cpu) { return cpu == Variant::Melps740 || cpu == Variant::Melps740MulDiv; }
}  // namespace

std::string BreakVectorName(Variant cpu) { return IsMelps(cpu) ? "BRK" : "IRQ/BRK"; }

std::vector<EntryPoint> VectorEntries(const ImageView& image) {
  std::vector<EntryPoint> entries;
  const auto add = [&](uint32_t at, std::string name, bool checked) {
    if (image.Holds(at) && image.Holds(at + 1)) entries.push_back({image.WordAt(at), std::move(name), checked});
  };
  if (IsMelps(image.Cpu)) {
    add(ResetVector, "RESET", false);
    for (uint32_t at = ResetVector - 2; at > Melps740TableLow; at -= 2) add(at, VectorName(at), true);
    add(Melps740TableLow, BreakVectorName(image.Cpu), true);
    add(0xFFFE, VectorName(0xFFFE), true);
    return entries;
  }
  add(0xFFFC, "RESET", false);
  add(0xFFFA, "NMI", false);
  add(0xFFFE, BreakVectorName(image.Cpu), false);
  return entries;
}
