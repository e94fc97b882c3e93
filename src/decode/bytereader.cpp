// The byte reader: the image is read strictly in order, each byte with its 16-bit address.
#include <algorithm>

#include "decode/decode.h"
#include "output/console.h"
#include "output/fatal.h"

bool RefillInput(Context& ctx) {
  InputFile& in = ctx.InFile;
  if (in.Eof) return false;
  in.Pos = 0;
  in.Len = std::fread(in.Buffer.data(), 1, in.Buffer.size(), in.Handle);
  if (in.Len == 0) {
    if (std::ferror(in.Handle)) throw RuntimeFailure{RuntimeInputRead};
    in.Eof = true;
    return false;
  }
  return true;
}

bool ReadByteSlow(Context& ctx) {
  if (InputAtEnd(ctx)) {
    ctx.ByteValue = 0;
    return false;
  }
  // A stream whose size was not known before pass 1 is stopped at the top of memory.
  if (!ctx.OnePassMode && ctx.Pc >= AddressLimit) Fatal(ctx, FatalCode::ImageExceedsAddressSpace);
  return true;
}

void SkipInput(Context& ctx, uint32_t end) {
  InputFile& in = ctx.InFile;
  while (ctx.Pc < end && !InputAtEnd(ctx)) {
    const size_t step = std::min<size_t>(in.Len - in.Pos, end - ctx.Pc);
    in.Pos += step;
    ctx.Pc += static_cast<uint32_t>(step);
  }
}
