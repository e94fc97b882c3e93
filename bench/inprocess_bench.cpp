// Whole runs in-process on 64 KiB images, every mode: the program's own work without process
// start. The wall times of whole processes, beside da65's, come from bench/run.sh.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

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

void WholeRun(benchmark::State& state, const char* image, const char* answers) {
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(Folder());
  for (auto _ : state) {
    Context ctx;
    std::ostringstream console;
    std::istringstream keyboard;
    StreamSink consoleSink(console);
    StreamSource keyboardSource(keyboard);
    ctx.ConsoleOut = &consoleSink;
    ctx.ConsoleIn = &keyboardSource;
    ctx.Args = {image, answers};
    if (RunProgram(ctx) != 0) state.SkipWithError("the run failed");
    benchmark::DoNotOptimize(ctx.LineCount);
  }
  std::filesystem::current_path(previous);
}
}  // namespace

BENCHMARK_CAPTURE(WholeRun, random_one_pass, "RANDOM", "/C:0,0,Y")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WholeRun, random_all, "RANDOM", "/C:0,0,N,N")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WholeRun, random_detect, "RANDOM", "/C:0,0,N,Y")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WholeRun, jumps_all, "JUMPS", "/C:0,0,N,N")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WholeRun, jumps_detect, "JUMPS", "/C:0,0,N,Y")->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
