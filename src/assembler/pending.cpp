// Values kept until the end of the source.
#include "assembler/pending.h"

namespace {
constexpr bool Fits(uint64_t value, int bits) { return value < (uint64_t{1} << bits); }
}  // namespace

void PendingValues::Add(const Fixup& f) {
  const bool oneWord = f.Kind != FixKind::Bit && f.Kind != FixKind::Fill && f.Value.IsLoneName() &&
                       Fits(f.Address, AddressBits) && f.Line >= 0 && Fits(static_cast<uint64_t>(f.Line), LineBits) &&
                       Fits(static_cast<uint64_t>(f.Value.Names[0]), NameBits);
  if (oneWord) {
    words_.push_back(static_cast<uint64_t>(f.Kind) | uint64_t{f.Address} << KindBits |
                     static_cast<uint64_t>(f.Line) << (KindBits + AddressBits) |
                     static_cast<uint64_t>(f.Value.Names[0]) << (KindBits + AddressBits + LineBits));
  } else {
    words_.push_back(Whole | uint64_t{whole_.size()} << KindBits);
    whole_.push_back(f);
  }
}

void PendingValues::Unpack(uint64_t word, Fixup& f) {
  f.Kind = static_cast<FixKind>(word & KindMask);
  f.Address = static_cast<uint32_t>(word >> KindBits & ((1u << AddressBits) - 1));
  f.Line = static_cast<int>(word >> (KindBits + AddressBits) & ((1u << LineBits) - 1));
  f.Value = Expr{};
  f.Value.Terms = 1;
  f.Value.NameCount = 1;
  f.Value.Names[0] = static_cast<int32_t>(word >> (KindBits + AddressBits + LineBits));
}
