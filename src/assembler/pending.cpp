// Values kept until the end of the source.
#include "assembler/pending.h"

void PendingValues::Add(const Fixup& f) {
  // Bit needs Entry and Fill needs Count, for which a word has no room.
  const bool loneName = f.Kind != FixKind::Bit && f.Kind != FixKind::Fill && f.Value.IsLoneName();
  if (loneName && AddName(f.Kind, f.Address, f.Line, f.Value.Names[0])) return;
  // The index is taken before whole_ grows; Whole is 7, above every FixKind.
  words_.push_back(Whole | uint64_t{whole_.size()} << KindBits);
  whole_.push_back(f);
}

void PendingValues::Unpack(uint64_t word, Fixup& f) {
  f.Kind = static_cast<FixKind>(word & KindMask);
  f.Address = static_cast<uint32_t>(word >> KindBits & ((1u << AddressBits) - 1));
  f.Line = static_cast<int>(word >> (KindBits + AddressBits) & ((1u << LineBits) - 1));
  // No mask: the name fills the top 20 bits.
  f.Value.Names[0] = static_cast<int32_t>(word >> (KindBits + AddressBits + LineBits));
}
