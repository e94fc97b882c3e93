// The indexes beside the symbol and area lists must give exactly what the plain list walks
// give: the same nodes found, the same order of record, the same tracing, the same output.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "test_support.h"

namespace {

struct NodeImage {
  uint32_t Value;
  int Width, Kind, Marks, RefLine;
  bool operator==(const NodeImage&) const = default;
};

std::vector<NodeImage> ListOf(const SortedSymbolList& list) {
  std::vector<NodeImage> nodes;
  for (const SymbolNode& n : list) nodes.push_back({n.Value, static_cast<int>(n.Width), n.Kind, n.Marks, n.RefLine});
  return nodes;
}

std::vector<NodeImage> ListOf(const Context& ctx, int symbolClass) { return ListOf(ctx.Symbols[symbolClass]); }

// Position of a node in its list, so that two lists can be compared node for node; -1 for none.
int PositionOf(const SortedSymbolList& list, const SymbolNode* node) {
  int i = 0;
  for (const SymbolNode& n : list) {
    if (&n == node) return i;
    ++i;
  }
  return node == nullptr ? -1 : -2;
}

// The two implementations of one list, each over its own node store.
struct ListPair {
  NodeStore walkedStore, indexedStore;
  WalkedSymbolList walked;
  IndexedSymbolList indexed;
  explicit ListPair(bool isAddressList)
      : walked(walkedStore, isAddressList), indexed(indexedStore, isAddressList, 64) {}
};

TEST(IndexedSymbolList, LongRandomSequencesMatchTheListWalk) {
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    std::mt19937 rng(seed);
    const bool isAddressList = seed % 4 != 0;
    ListPair lists(isAddressList);
    // Few distinct values and lines, so that runs of equal values grow long.
    const uint32_t span = seed % 2 ? 64 : 0x10001;
    for (int step = 0; step < 3000; ++step) {
      const uint32_t value = rng() % span;
      const uint8_t width = std::array<uint8_t, 3>{3, 8, 16}[rng() % 3];
      const uint8_t kind = isAddressList ? std::array<uint8_t, 3>{KindJump, KindData, KindEnd}[rng() % 3] : 0;
      const uint8_t marks = rng() % 4 == 0 ? MarkUsed : 0;
      const uint16_t line = static_cast<uint16_t>(rng() % 48);
      const FoundSymbol w = lists.walked.FindOrInsert(value, width, kind, marks, line);
      const FoundSymbol i = lists.indexed.FindOrInsert(value, width, kind, marks, line);
      ASSERT_EQ(w.Created, i.Created) << "seed " << seed << " step " << step;
      ASSERT_EQ(PositionOf(lists.walked, w.Node), PositionOf(lists.indexed, i.Node)) << "seed " << seed << " step " << step;
      const uint32_t probe = rng() % span;
      ASSERT_EQ(PositionOf(lists.walked, lists.walked.FirstOf(probe)), PositionOf(lists.indexed, lists.indexed.FirstOf(probe)))
          << "seed " << seed << " step " << step;
    }
    EXPECT_EQ(ListOf(lists.walked), ListOf(lists.indexed)) << "seed " << seed;
  }
}

TEST(IndexedSymbolTable, RandomDefinitionsMatchTheListWalk) {
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    std::mt19937 rng(seed);
    TestRun fast, plain;
    plain.ctx.UseIndexes = false;
    fast.Symbols();
    plain.Symbols();
    const uint32_t span = seed % 2 ? 64 : 0x10001;
    for (int step = 0; step < 3000; ++step) {
      const int symbolClass = static_cast<int>(rng() % 5);
      const uint32_t value = rng() % span;
      const uint8_t width = std::array<uint8_t, 3>{3, 8, 16}[rng() % 3];
      const uint8_t kind = symbolClass == ClassAddress ? std::array<uint8_t, 3>{KindJump, KindData, KindEnd}[rng() % 3] : 0;
      const uint16_t line = static_cast<uint16_t>(rng() % 48);
      const bool passTwo = step > 2000;
      for (TestRun* run : {&fast, &plain}) {
        run->ctx.LineAddress = line;
        run->ctx.PassTwo = passTwo;
        DefineSymbol(run->ctx, value, width, kind, 0, symbolClass);
      }
      ASSERT_EQ(PositionOf(fast.ctx.Symbols[symbolClass], fast.ctx.CurSymbol),
                PositionOf(plain.ctx.Symbols[symbolClass], plain.ctx.CurSymbol))
          << "seed " << seed << " step " << step;
      ASSERT_EQ(SymbolName(fast.ctx, *fast.ctx.CurSymbol, symbolClass).Text,
                SymbolName(plain.ctx, *plain.ctx.CurSymbol, symbolClass).Text);
      ASSERT_EQ(fast.ctx.SymbolCount, plain.ctx.SymbolCount);
    }
    for (int c = 0; c < SymbolClassCount; ++c) EXPECT_EQ(ListOf(fast.ctx, c), ListOf(plain.ctx, c)) << "seed " << seed;
    EXPECT_EQ(fast.console.str(), plain.console.str());
  }
}

// Pass 2 asks again for the symbols of pass 1, line by line, but skips lines (data areas),
// reads lines of its own (areas that begin inside an instruction of pass 1), asks in another
// order and for symbols pass 1 never made: the replay of the indexed table, and the direct
// look-up of values below 256, must answer every request as the search does, with the same
// warnings and counts. Pass 2 asks as the lines do.
TEST(IndexedSymbolTable, SecondPassThatStraysFromTheFirstMatchesTheListWalk) {
  struct Request {
    int Class;
    uint32_t Value;
    uint8_t Width, Kind;
    uint16_t Line;
  };
  for (uint32_t seed = 1; seed <= 45; ++seed) {
    std::mt19937 rng(seed);
    // Few values: long runs of one value; then values of the zero page and immediates only.
    const uint32_t span = seed % 3 == 0 ? 16 : seed > 30 ? 0x100 : 0x10001;
    std::vector<Request> first;
    for (uint16_t line = 0; line < 4000; line = static_cast<uint16_t>(line + 1 + rng() % 3)) {
      for (uint32_t n = rng() % 4; n-- > 0;) {
        const int symbolClass = rng() % 3 == 0 ? static_cast<int>(rng() % 5) : ClassAddress;
        const uint8_t kind = symbolClass == ClassAddress ? std::array<uint8_t, 3>{KindJump, KindData, KindEnd}[rng() % 3] : 0;
        const uint8_t width = std::array<uint8_t, 3>{3, 8, 16}[rng() % 3];
        first.push_back({symbolClass, static_cast<uint32_t>(rng() % span), width, kind, line});
      }
    }
    std::vector<Request> second;
    for (size_t i = 0; i < first.size(); ++i) {
      const uint32_t choice = rng() % 100;
      if (choice < 8) {
        i += rng() % 40;  // a data area
      } else if (choice < 12) {
        Request shifted = first[i];
        shifted.Line = static_cast<uint16_t>(shifted.Line + 1);  // a line pass 1 did not read
        second.push_back(shifted);
      } else if (choice < 14) {
        second.push_back(first[rng() % first.size()]);
      } else if (choice < 15) {
        second.push_back({ClassAddress, static_cast<uint32_t>(rng() % span), 16, KindJump, static_cast<uint16_t>(rng() % 5000)});
      } else {
        second.push_back(first[i]);
      }
    }
    TestRun fast, plain;
    plain.ctx.UseIndexes = false;
    fast.Symbols();
    plain.Symbols();
    const auto ask = [&](const Request& r, bool passTwo, size_t step) {
      for (TestRun* run : {&fast, &plain}) {
        run->ctx.LineAddress = r.Line;
        run->ctx.PassTwo = passTwo;
        if (passTwo) {
          DefineLineSymbol(run->ctx, r.Value, r.Width, r.Kind, r.Class);
        } else {
          DefineSymbol(run->ctx, r.Value, r.Width, r.Kind, 0, r.Class);
        }
      }
      ASSERT_EQ(PositionOf(fast.ctx.Symbols[r.Class], fast.ctx.CurSymbol), PositionOf(plain.ctx.Symbols[r.Class], plain.ctx.CurSymbol))
          << "seed " << seed << " pass " << (passTwo ? 2 : 1) << " step " << step;
    };
    for (size_t i = 0; i < first.size(); ++i) ask(first[i], false, i);
    fast.ctx.Symbols.Replay();
    plain.ctx.Symbols.Replay();
    for (size_t i = 0; i < second.size(); ++i) ask(second[i], true, i);
    for (int c = 0; c < SymbolClassCount; ++c) EXPECT_EQ(ListOf(fast.ctx, c), ListOf(plain.ctx, c)) << "seed " << seed;
    EXPECT_EQ(fast.ctx.SymbolCount, plain.ctx.SymbolCount);
    EXPECT_EQ(fast.console.str(), plain.console.str());
  }
}

struct AreaImage {
  uint32_t Start, End;
  bool IsProgram;
  bool operator==(const AreaImage&) const = default;
};

std::vector<AreaImage> AreasOf(const Context& ctx) {
  std::vector<AreaImage> areas;
  for (const AreaNode& a : *ctx.Areas) areas.push_back({a.Start, a.End, a.IsProgram});
  return areas;
}

// Address lists as pass 1 leaves them: jumps from lines to targets, flow ends after lines.
// In line order the lines ascend as pass 1 reads them, each with at most one jump, and data
// and immediate symbols lie between, so the jumps come in order in the node store.
void FillFlowGraph(TestRun& run, std::mt19937& rng, uint32_t start, uint32_t end, int events, bool inLineOrder) {
  run.ctx.StartAddress = static_cast<uint16_t>(start);
  run.ctx.EndAddress = end;
  const uint32_t size = end - start;
  uint32_t line = start;
  for (int i = 0; i < events; ++i) {
    if (inLineOrder) {
      line += 1 + rng() % 3;
      if (line >= end) break;
    } else {
      line = start + rng() % size;
    }
    run.ctx.LineAddress = static_cast<uint16_t>(line);
    if (inLineOrder && rng() % 4 == 0) DefineSymbol(run.ctx, rng() % 0x10000, 8, KindData, 0, ClassAddress);
    if (inLineOrder && rng() % 4 == 0) DefineSymbol(run.ctx, rng() % 0x100, 8, 0, 0, ClassImmediate);
    if (rng() % 3 == 0) {
      DefineSymbol(run.ctx, line + 1 + rng() % 3, 16, KindEnd, 0, ClassAddress);
    } else {
      // Mostly inside the image, some outside, some onto lines right after flow ends.
      const uint32_t target = rng() % 8 == 0 ? rng() % 0x10000 : start + rng() % size;
      DefineSymbol(run.ctx, target, 16, KindJump, 0, ClassAddress);
    }
  }
  run.ctx.LineAddress = static_cast<uint16_t>(end - 1);
  DefineSymbol(run.ctx, end, 16, KindEnd, 0, ClassAddress);
}

void ExpectTracingAlike(bool inLineOrder) {
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    TestRun fast, plain;
    plain.ctx.UseIndexes = false;
    int outcome[2] = {0, 0};
    TestRun* runs[2] = {&fast, &plain};
    for (int r = 0; r < 2; ++r) {
      std::mt19937 rng(seed);
      runs[r]->Symbols();
      const uint32_t start = seed % 5 == 0 ? 0xFF00 : 0x1000;
      const uint32_t end = seed % 5 == 0 ? 0x10000 : 0x1000 + 64 + rng() % 512;
      FillFlowGraph(*runs[r], rng, start, end, 10 + static_cast<int>(seed % 200), inLineOrder);
      try {
        FindProgramAreas(runs[r]->ctx);
      } catch (const FatalExit& fatal) {
        outcome[r] = fatal.Code;
      }
    }
    ASSERT_EQ(outcome[0], outcome[1]) << "seed " << seed;
    ASSERT_EQ(fast.console.str(), plain.console.str()) << "seed " << seed;
    ASSERT_EQ(AreasOf(fast.ctx), AreasOf(plain.ctx)) << "seed " << seed;
    ASSERT_EQ(ListOf(fast.ctx, ClassAddress), ListOf(plain.ctx, ClassAddress)) << "seed " << seed;
  }
}

TEST(IndexedTracing, RandomFlowGraphsTraceAlikeToTheListWalk) { ExpectTracingAlike(false); }

TEST(IndexedTracing, FlowGraphsInLineOrderTraceAlikeToTheListWalk) { ExpectTracingAlike(true); }

// A whole run in-process in a temporary folder; returns console, exit status and output.
struct RunResult {
  std::string Console;
  int Status;
  std::string Output;
};

RunResult RunInFolder(const std::filesystem::path& folder, const std::vector<std::string>& args, const std::string& outName,
                      bool useIndexes) {
  std::filesystem::remove(folder / outName);
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  TestRun run;
  run.ctx.UseIndexes = useIndexes;
  run.ctx.Args = args;
  RunResult result;
  result.Status = RunProgram(run.ctx);
  std::filesystem::current_path(previous);
  result.Console = run.console.str();
  std::ifstream in(folder / outName, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  result.Output = text.str();
  return result;
}

std::vector<uint8_t> RandomImage(std::mt19937& rng, size_t size, int style) {
  std::vector<uint8_t> image(size);
  for (auto& b : image) b = static_cast<uint8_t>(rng());
  if (style == 1) {
    // Dense control flow: jumps, calls, branches and returns everywhere.
    const uint8_t flow[] = {0x4C, 0x20, 0x60, 0xD0, 0xF0, 0x10, 0x6C, 0x80, 0x40};
    for (size_t i = 0; i < size; i += 1 + rng() % 3) image[i] = flow[rng() % sizeof flow];
  }
  return image;
}

TEST(IndexedEndToEnd, RandomImagesGiveTheSameOutputInEveryVariantAndMode) {
  const auto folder = std::filesystem::temp_directory_path() / ("quendorax-equiv-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::vector<std::string> variants = {"0", "C", "S", "M,N", "M,Y"};
  std::mt19937 rng(2024);
  int runs = 0;
  for (int style = 0; style < 2; ++style) {
    for (const std::string& variant : variants) {
      for (const std::string mode : {"N,N", "N,Y", "Y"}) {
        for (const bool listing : {false, true}) {
          const size_t size = 1 + rng() % 6000;
          const uint16_t start = static_cast<uint16_t>(rng() % 2 ? 0x10000 - size : rng() % (0x10000 - size));
          const auto image = RandomImage(rng, size, style);
          std::ofstream(folder / "IMG.BIN", std::ios::binary).write(reinterpret_cast<const char*>(image.data()),
                                                                     static_cast<std::streamsize>(image.size()));
          const std::string answers = "/C:" + variant + ",16'" + [&] {
            std::ostringstream hex;
            hex << std::hex << std::uppercase << start;
            return hex.str();
          }() + "," + mode;
          const std::vector<std::string> args = {listing ? "IMG/L" : "IMG", answers};
          const std::string out = listing ? "IMG.LST" : "IMG.ASM";
          const RunResult fast = RunInFolder(folder, args, out, true);
          const RunResult plain = RunInFolder(folder, args, out, false);
          ASSERT_EQ(fast.Status, plain.Status) << answers;
          ASSERT_EQ(fast.Console, plain.Console) << answers;
          ASSERT_EQ(fast.Output, plain.Output) << answers;
          ASSERT_FALSE(fast.Output.empty());
          ++runs;
        }
      }
    }
  }
  std::filesystem::remove_all(folder);
  EXPECT_EQ(runs, 2 * 5 * 3 * 2);
}

}  // namespace
