// The analysis in the pass sequence: reads the image before pass 1, runs the analysis and builds
// the area list that the passes walk.
#include <algorithm>
#include <bit>
#include <cstdio>

#include "analysis/analysis.h"
#include "areas/areas.h"
#include "decode/decode.h"
#include "output/fatal.h"

void WriteAccount(Context& ctx, const std::vector<EntryPoint>& entries, const AnalysisResult& result);

namespace {
// The image through the open input, to its end, which must come by the top of memory (`most`
// bytes). The size the file system tells is a first guess only: a file of /proc tells 0.
std::vector<uint8_t> ReadImage(Context& ctx, uint32_t guess, uint32_t most) {
  constexpr size_t FirstRead = 4096;
  std::FILE* f = ctx.InFile.Handle;
  std::vector<uint8_t> bytes;
  size_t got = 0;
  // A byte more than the guess, so that a short read ends the input in one go.
  size_t room = std::min<size_t>(most, std::max<size_t>(size_t{guess} + 1, FirstRead));
  while (true) {
    bytes.resize(room);
    got += std::fread(bytes.data() + got, 1, room - got, f);
    if (got < room || room == most) break;
    room = std::min<size_t>(most, 2 * room);
  }
  // A byte beyond the top of memory: the image does not fit, as a file of that size would not.
  if (got == most && std::fgetc(f) != EOF) Fatal(ctx, FatalCode::ImageExceedsAddressSpace);
  if (std::ferror(f)) throw RuntimeFailure{RuntimeInputRead};
  bytes.resize(got);
  return bytes;
}

// The first address from `from` on, before `end`, whose bit is `value`, or `end`.
uint32_t NextWith(const std::vector<uint64_t>& bits, uint32_t start, uint32_t from, uint32_t end, bool value) {
  const size_t stop = end - start;
  for (size_t i = from - start; i < stop; i = (i / 64 + 1) * 64) {
    const uint64_t word = (value ? bits[i / 64] : ~bits[i / 64]) >> (i % 64);
    if (word != 0) return start + static_cast<uint32_t>(std::min(stop, i + static_cast<size_t>(std::countr_zero(word))));
  }
  return end;
}

// Program areas for the runs of instruction bytes (the layout leaves no overlaps, so a run of
// bytes is a run of instructions without a gap), data areas between them, up to the end address.
void BuildAreas(Context& ctx, const ImageView& image, const AnalysisResult& result) {
  NewAreaList(ctx, ctx.StartAddress);
  ctx.Areas->EndDiscovery();  // the list is only built in order and walked
  AreaNode* last = ctx.Areas->Head();
  bool first = true;
  const auto add = [&](uint32_t start, uint32_t end, bool program) {
    if (first || last->IsProgram == program) {
      last->End = end;
      last->IsProgram = program;
      first = false;
      return;
    }
    last = ctx.Areas->AddAfter(last, start, end, program);
  };
  const uint32_t end = ctx.EndAddress;
  for (uint32_t at = ctx.StartAddress; at < end;) {
    const uint32_t program = NextWith(result.ProgramBits, image.Start, at, end, true);
    if (program > at) add(at, program, false);
    if (program == end) break;
    at = NextWith(result.ProgramBits, image.Start, program, end, false);
    add(program, at, true);
  }
  ctx.CurArea = ctx.Areas->Head();
}
}  // namespace

ImageAnalysis AnalyseFile(Context& ctx, uint32_t guess) {
  ImageAnalysis analysis;
  ImageView image;
  image.Cpu = VariantOf(ctx);
  image.Start = ctx.StartAddress;
  image.Bytes = ReadImage(ctx, guess, AddressLimit - ctx.StartAddress);
  ctx.EndAddress = image.End();
  for (uint16_t address : ctx.Analysis.Entries) analysis.Entries.push_back({address, "", false});
  if (ctx.Analysis.VectorSwitch) {
    const std::vector<EntryPoint> vectors = VectorEntries(image);
    analysis.Entries.insert(analysis.Entries.end(), vectors.begin(), vectors.end());
  }
  try {
    analysis.Result = Analyse(image, analysis.Entries);
    BuildAreas(ctx, image, analysis.Result);
  } catch (const std::bad_alloc&) {
    Fatal(ctx, FatalCode::OutOfMemory);
  }
  // Pass 1 reads the image from here, not from the file again.
  InputFile& in = ctx.InFile;
  in.Len = image.Bytes.size();
  in.Pos = 0;
  in.Buffer = std::move(image.Bytes);
  return analysis;
}

void AnalyseAreas(Context& ctx, const ImageAnalysis& analysis) {
  ctx.CurArea = ctx.Areas->Head();  // pass 1 walked the areas
  WriteAccount(ctx, analysis.Entries, analysis.Result);
}
