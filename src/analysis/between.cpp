// The analysis in the pass sequence: reads the image, runs the analysis and builds the area list
// that the passes walk; before pass 1 when the image's size is known, else between the passes,
// where the symbols of the analysis's own line starts are entered.
#include <algorithm>
#include <bit>
#include <cstdio>

#include "analysis/analysis.h"
#include "areas/areas.h"
#include "decode/decode.h"
#include "output/fatal.h"
#include "symbols/symbols.h"

void WriteAccount(Context& ctx, const std::vector<EntryPoint>& entries, const AnalysisResult& result);

namespace {
// The length of each opcode's form in the variant.
using Lengths = std::array<uint8_t, 256>;

Lengths LengthsOf(Variant cpu) {
  Lengths lengths{};
  for (size_t opcode = 0; opcode < lengths.size(); ++opcode) lengths[opcode] = FormOf(cpu, static_cast<uint8_t>(opcode)).Length;
  return lengths;
}

// The first `size` bytes of the image (fewer when the file is shorter).
std::vector<uint8_t> ReadImage(Context& ctx, uint32_t size) {
  std::vector<uint8_t> bytes(size);
  std::FILE* f = std::fopen(ctx.InputPath.c_str(), "rb");
  if (f == nullptr) Fatal(ctx, FatalCode::CannotResetSource);
  std::setvbuf(f, nullptr, _IONBF, 0);  // one read straight into the bytes: no buffer to touch
  const size_t got = bytes.empty() ? 0 : std::fread(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  bytes.resize(got);
  return bytes;
}

// The lines of pass 1 that begin before `end`, a bit per address from the start address on
// (as the analysis's starts): pass 1 read the image as one run of lines from its start, each
// as long as its opcode's form, and entered the symbols of each. Near the end of the image,
// where a line may be cut short, the walk stops: those lines count as none.
std::vector<uint64_t> PassOneLines(const ImageView& image, const Lengths& lengths, uint32_t end) {
  const uint8_t* bytes = image.Bytes.data();
  const size_t size = image.Bytes.size();
  // A line begins before `end` and has its three bytes in the image.
  const size_t stop = std::min<size_t>(end - image.Start, size < 3 ? 0 : size - 2);
  std::vector<uint64_t> lines(size / 64 + 1);
  for (size_t at = 0; at < stop; at += lengths[bytes[at]]) lines[at / 64] |= uint64_t{1} << (at % 64);
  return lines;
}

// The analysis found other line starts than pass 1 read, whose symbols pass 2 must find as pass 1
// left them; an instruction that begins a line of pass 1 has its symbols already.
void EnterInstructionSymbols(Context& ctx, const ImageView& image, const Lengths& lengths, const AnalysisResult& result) {
  const uint32_t end = result.Starts.End();
  if (end == image.Start) return;  // no instructions
  for (uint32_t at : result.Starts.Without(PassOneLines(image, lengths, end))) {
    const uint8_t length = lengths[image.At(at)];
    std::array<uint8_t, 3> bytes{};
    for (uint32_t i = 0; i < length; ++i) bytes[i] = image.At(at + i);
    const Instruction ins = Decode(image.Cpu, at, bytes, length);
    ctx.LineAddress = static_cast<uint16_t>(at);
    for (int i = 0; i < ins.RefCount; ++i) {
      const SymbolRef& r = ins.Refs[static_cast<size_t>(i)];
      DefineSymbol(ctx, r.Value, r.Width, r.Kind, 0, r.Class);
    }
    if (EndsFlow(ins.FlowKind())) DefineSymbol(ctx, at + length, 16, KindEnd, 0, ClassAddress);
  }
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

ImageAnalysis AnalyseFile(Context& ctx, uint32_t size) {
  ImageAnalysis analysis;
  ImageView& image = analysis.Image;
  image.Cpu = VariantOf(ctx);
  image.Start = ctx.StartAddress;
  image.Bytes = ReadImage(ctx, size);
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
  return analysis;
}

void AnalyseAreas(Context& ctx, std::optional<ImageAnalysis>& analysis) {
  if (!analysis) {
    analysis = AnalyseFile(ctx, ctx.EndAddress - ctx.StartAddress);
    try {
      EnterInstructionSymbols(ctx, analysis->Image, LengthsOf(analysis->Image.Cpu), analysis->Result);
    } catch (const std::bad_alloc&) {
      Fatal(ctx, FatalCode::OutOfMemory);
    }
  }
  ctx.CurArea = ctx.Areas->Head();  // pass 1 may have walked the areas
  WriteAccount(ctx, analysis->Entries, analysis->Result);
}
