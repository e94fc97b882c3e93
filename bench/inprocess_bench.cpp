// Whole runs in-process on 64 KiB images, every mode: the program's own work without process
// start; and the texts they write assembled back by quendorax-asm's core. The wall times of
// whole processes, beside da65's, come from bench/run.sh (and bench/asm.py for the assembler).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "assembler/assembly.h"
#include "context/context.h"
#include "dialog/streamconsole.h"
#include "main/passes.h"

namespace {
// The images' folder, removed when the benchmark ends.
struct ImageFolder {
  std::filesystem::path Path;
  ~ImageFolder() {
    std::error_code ec;
    std::filesystem::remove_all(Path, ec);
  }
};

std::filesystem::path Folder() {
  static const ImageFolder folder{[] {
    auto dir = std::filesystem::temp_directory_path() / ("quendorax-bench-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir);
    std::mt19937 rng(6502);
    std::vector<char> random(1 << 16);
    for (auto& b : random) b = static_cast<char>(rng());
    std::ofstream(dir / "RANDOM.BIN", std::ios::binary).write(random.data(), static_cast<std::streamsize>(random.size()));
    // Every instruction a call to one routine.
    std::vector<char> jumps(1 << 16);
    for (size_t i = 0; i + 2 < jumps.size(); i += 3) {
      jumps[i] = static_cast<char>(0x20);
      jumps[i + 1] = static_cast<char>(0x00);
      jumps[i + 2] = static_cast<char>(0x10);
    }
    std::ofstream(dir / "JUMPS.BIN", std::ios::binary).write(jumps.data(), static_cast<std::streamsize>(jumps.size()));
    return dir;
  }()};
  return folder.Path;
}

// One whole run in the images' folder; its exit status. `answers` may carry further switches
// after a blank (the analysis's /E: and /V).
int Disassemble(const char* image, const char* answers) {
  StringConsoleContext run;
  run.ctx.Args = {image};
  std::istringstream words(answers);
  for (std::string word; words >> word;) run.ctx.Args.push_back(word);
  const int status = RunProgram(run.ctx);
  benchmark::DoNotOptimize(run.ctx.LineCount);
  return status;
}

void WholeRun(benchmark::State& state, const char* image, const char* answers) {
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(Folder());
  for (auto _ : state) {
    if (Disassemble(image, answers) != 0) state.SkipWithError("the run failed");
  }
  std::filesystem::current_path(previous);
}

// The text of the same run assembled back by quendorax-asm's core, read from its file as the
// program reads it (the all-calls image ends in a cut call, which the assembler refuses at the
// top of memory after reading the whole text).
void AssembleBack(benchmark::State& state, const char* image, const char* answers) {
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(Folder());
  if (Disassemble(image, answers) != 0) state.SkipWithError("the run failed");
  const std::string text = std::string(image) + ".ASM";
  const size_t size = static_cast<size_t>(std::filesystem::file_size(text));
  for (auto _ : state) {
    auto a = std::make_unique<Assembly>();
    std::FILE* f = std::fopen(text.c_str(), "rb");
    if (f == nullptr || !AssembleFile(*a, f, size)) state.SkipWithError("the text cannot be read");
    if (f != nullptr) std::fclose(f);
    benchmark::DoNotOptimize(a->High);
  }
  std::filesystem::current_path(previous);
}
}  // namespace

BENCHMARK_CAPTURE(WholeRun, random_one_pass, "RANDOM", "/C:0,0,Y")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WholeRun, random_all, "RANDOM", "/C:0,0,N,N")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WholeRun, random_detect, "RANDOM", "/C:0,0,N,Y")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WholeRun, random_analysis, "RANDOM", "/C:0,0,N,Y /E:0x0000 /V")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WholeRun, jumps_one_pass, "JUMPS", "/C:0,0,Y")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WholeRun, jumps_all, "JUMPS", "/C:0,0,N,N")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WholeRun, jumps_detect, "JUMPS", "/C:0,0,N,Y")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WholeRun, jumps_analysis, "JUMPS", "/C:0,0,N,Y /E:0x0000 /V")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(AssembleBack, random_one_pass, "RANDOM", "/C:0,0,Y")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(AssembleBack, random_all, "RANDOM", "/C:0,0,N,N")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(AssembleBack, random_detect, "RANDOM", "/C:0,0,N,Y")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(AssembleBack, jumps_all, "JUMPS", "/C:0,0,N,N")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(AssembleBack, jumps_detect, "JUMPS", "/C:0,0,N,Y")->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
