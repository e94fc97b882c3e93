// Round trips in-process: an image is disassembled by a whole run of the program, in a folder
// of its own, and the text it writes is assembled back.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "assembler/assembly.h"
#include "decode/instruction.h"
#include "decode/opcodetable.h"
#include "dialog/streamconsole.h"
#include "main/passes.h"

namespace roundtrip {
namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

enum class Mode { OnePass, All, Detect };

struct VariantChoice {
  const char* Answer;  // as the dialog takes it
  Variant Set;
};
inline const std::vector<VariantChoice> kVariants = {
    {"0", Variant::R6502},        {"C", Variant::R65C02},          {"S", Variant::R65SC02},
    {"M,N", Variant::Melps740}, {"M,Y", Variant::Melps740MulDiv},
};

// A temporary folder that is the current folder while it lives.
class WorkFolder {
 public:
  WorkFolder() : previous_(fs::current_path()) {
    std::string pattern = (fs::temp_directory_path() / "quendorax-rt-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    fs::current_path(path_);
  }
  ~WorkFolder() {
    std::error_code ec;
    fs::current_path(previous_, ec);
    fs::remove_all(path_, ec);
  }
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;

 private:
  fs::path previous_;
  fs::path path_;
};

inline std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Disassembly {
  int Status = -1;
  std::string Text;
};

inline std::string Hex(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "%X", value);
  return text;
}

// A whole run of the disassembler on the image, answered from the command line, with more
// switches (such as /E: and /V) after the answers.
inline Disassembly Disassemble(const Bytes& image, uint32_t start, const VariantChoice& v, Mode mode,
                               bool listing = false, const std::vector<std::string>& switches = {}) {
  WorkFolder folder;
  {
    std::ofstream out("IMG.BIN", std::ios::binary);
    out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
  }
  const std::string answers = std::string(v.Answer) + ",16'" + Hex(start) +
                              (mode == Mode::OnePass ? ",Y" : mode == Mode::All ? ",N,N" : ",N,Y");
  StringConsoleContext run;
  Context& ctx = run.ctx;
  ctx.Args = {listing ? "IMG/L" : "IMG", "/C:" + answers};
  ctx.Args.insert(ctx.Args.end(), switches.begin(), switches.end());
  Disassembly d;
  d.Status = RunProgram(ctx);
  d.Text = ReadFile(listing ? "IMG.LST" : "IMG.ASM");
  return d;
}

struct Reassembly {
  std::vector<AsmMessage> Errors;
  uint32_t Low = 0;
  Bytes Image;
};

inline Reassembly Reassemble(const std::string& text) {
  auto a = std::make_unique<Assembly>();
  AssembleText(*a, text);
  Reassembly r;
  r.Errors = a->Errors;
  r.Low = a->Low;
  if (a->Low < a->High) r.Image.assign(a->Memory.get() + a->Low, a->Memory.get() + a->High);
  return r;
}

inline std::string Messages(const std::vector<AsmMessage>& errors) {
  std::string text;
  for (size_t i = 0; i < errors.size() && i < 5; ++i) text += std::to_string(errors[i].Line) + ": " + errors[i].Text + "\n";
  return text;
}

// The bytes the assembler adds when the image ends inside the instruction at `at`: the bytes
// the disassembler read as 0 come back as 0, except a branch displacement, which it counted
// from the end of the image (the branch goes there), so it comes back as minus the number of
// missing bytes.
inline Bytes CutTail(Variant v, const Bytes& image, size_t at) {
  const OpcodeEntry& e = EntryOf(v, image[at]);
  const size_t available = image.size() - at;
  if (e.Form.Length <= available) return {};
  Bytes tail(e.Form.Length - available, 0);
  if (e.StepCount > 0 && e.Steps[e.StepCount - 1].Read == StepRead::Relative) {
    tail.back() = static_cast<uint8_t>(available - e.Form.Length);
  }
  return tail;
}

// Where the last instruction starts when every byte is decoded as code from the start.
inline size_t LastLineStart(Variant v, const Bytes& image) {
  size_t at = 0;
  size_t last = 0;
  while (at < image.size()) {
    last = at;
    at += FormOf(v, image[at]).Length;
  }
  return last;
}

// The round trip of one image: the assembler gives the image back byte for byte; where the
// image ends inside an instruction it gives back that instruction whole (CutTail); where the
// bytes would pass 16'FFFF (an image that wraps in one-pass mode, or a cut instruction at the
// top of memory) it refuses with a message.
inline ::testing::AssertionResult RoundTrips(const Bytes& image, uint32_t start, const VariantChoice& v, Mode mode,
                                             bool listing = false, const std::vector<std::string>& switches = {}) {
  const Disassembly d = Disassemble(image, start, v, mode, listing, switches);
  if (d.Status != 0) return ::testing::AssertionFailure() << "the disassembly ended with status " << d.Status;
  const Reassembly r = Reassemble(d.Text);
  const bool pastTop = !r.Errors.empty() && r.Errors[0].Text.find("past the top of memory") != std::string::npos;
  if (start + image.size() > 0x10000) {
    if (pastTop) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "an image that wraps is not refused: " << Messages(r.Errors);
  }
  // The cut instruction, if any: known where every byte is code; with areas, the one of the
  // last two bytes whose completion the assembler wrote.
  Bytes tail;
  if (!image.empty() && mode != Mode::Detect) {
    tail = CutTail(v.Set, image, LastLineStart(v.Set, image));
  } else {
    // (the line that ends last depends on the areas: the candidate the result shows is taken)
    for (size_t back = 1; back <= 2 && back <= image.size(); ++back) {
      const Bytes t = CutTail(v.Set, image, image.size() - back);
      if (t.empty()) continue;
      const bool shown = image.size() + t.size() == r.Image.size() &&
                         std::equal(t.begin(), t.end(), r.Image.begin() + static_cast<long>(image.size()));
      if (shown || (pastTop && tail.empty())) tail = t;
    }
  }
  if (!tail.empty() && start + image.size() + tail.size() > 0x10000) {
    if (pastTop) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "a cut instruction at the top of memory is not refused";
  }
  if (!r.Errors.empty()) return ::testing::AssertionFailure() << "the assembler refused:\n" << Messages(r.Errors);
  Bytes expected = image;
  expected.insert(expected.end(), tail.begin(), tail.end());
  if (!image.empty() && r.Low != start) {
    return ::testing::AssertionFailure() << "the image starts at " << Hex(r.Low) << ", not " << Hex(start);
  }
  if (r.Image != expected) {
    size_t at = 0;
    while (at < r.Image.size() && at < expected.size() && r.Image[at] == expected[at]) ++at;
    return ::testing::AssertionFailure() << "sizes " << r.Image.size() << " and " << expected.size()
                                         << ", first difference at 16'" << Hex(static_cast<unsigned>(start + at));
  }
  return ::testing::AssertionSuccess();
}
}  // namespace roundtrip
