// Fuzz target: a whole run in-process on arbitrary image bytes with arbitrary answers.
//
// Input: byte 0 selects the variant and the modes, bytes 1 and 2 the start address, the rest
// is the image. The image's length picks the analysis switches: none, /V, or /E: with /V, the
// /E: list drawn from the image's last bytes in the forms an address may take. Every run must
// end normally, with a fatal error or with a runtime error: never a crash, a hang, an
// out-of-bounds access or undefined behaviour. A run that ends normally is also a round trip:
// its text, assembled back (read from its file in pieces of a size the input chooses, as the
// assembler reads a source), must give the image again (or the image with its cut last
// instruction whole, or a refusal for bytes past 16'FFFF).
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

#include "assembler/assembly.h"
#include "decode/opcodetable.h"
#include "dialog/streamconsole.h"
#include "main/passes.h"

namespace {
const char* const Variants[] = {"0", "C", "S", "M,N", "M,Y"};

std::string Hex(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "%X", value);
  return text;
}

// A folder of our own on a memory file system where there is one, entered once.
void EnterWorkFolder() {
  static bool entered = false;
  if (entered) return;
  const std::filesystem::path base = std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
  const auto folder = base / ("quendorax-fuzz-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  std::filesystem::current_path(folder);
  entered = true;
}
// The bytes that complete an instruction at `at` cut by the end of the image: 0, except a
// branch displacement, which was counted from the end of the image.
std::vector<uint8_t> CutTail(Variant v, const uint8_t* image, size_t size, size_t at) {
  const OpcodeEntry& e = EntryOf(v, image[at]);
  const size_t available = size - at;
  if (e.Form.Length <= available) return {};
  std::vector<uint8_t> tail(e.Form.Length - available, 0);
  if (e.StepCount > 0 && e.Steps[e.StepCount - 1].Read == StepRead::Relative) {
    tail.back() = static_cast<uint8_t>(available - e.Form.Length);
  }
  return tail;
}

// The round trip of a normal run's text; aborts where the assembler does not give the image back.
void CheckRoundTrip(const char* textFile, Variant v, const uint8_t* image, size_t size, uint32_t start, bool onePass,
                    size_t piece) {
  auto a = std::make_unique<Assembly>();
  std::FILE* text = std::fopen(textFile, "rb");
  if (text == nullptr || !AssembleFile(*a, text, 0, piece)) std::abort();
  std::fclose(text);
  const bool pastTop = !a->Errors.empty() && a->Errors[0].Text.find("past the top of memory") != std::string::npos;
  if (onePass && start + size > 0x10000) {
    if (!pastTop) std::abort();
    return;
  }
  const std::vector<uint8_t> back(a->Memory.get() + (a->Low < a->High ? a->Low : 0),
                                  a->Memory.get() + (a->Low < a->High ? a->High : 0));
  for (size_t cut = 0; cut <= 2 && cut <= size; ++cut) {
    // cut 0: the image whole; 1 and 2: an instruction in its last or last two bytes cut
    const std::vector<uint8_t> tail = cut == 0 ? std::vector<uint8_t>{} : CutTail(v, image, size, size - cut);
    if (cut > 0 && tail.empty()) continue;
    if (start + size + tail.size() > 0x10000) {
      if (pastTop) return;
      continue;
    }
    if (!a->Errors.empty() || back.size() != size + tail.size()) continue;
    if (size > 0 && a->Low != start) continue;
    if (std::equal(image, image + size, back.begin()) && std::equal(tail.begin(), tail.end(), back.begin() + size)) return;
  }
  std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  EnterWorkFolder();
  const uint8_t flags = data[0];
  const size_t imageSize = size - 3;
  uint32_t start = data[1] | (data[2] << 8);
  if (flags & 0x80) {
    // Near the top of memory: the image ends at 16'FFFF, a little before, or runs past it.
    start = (0x10000 - static_cast<uint32_t>(imageSize) - (data[1] & 0x07) + (data[2] & 0x03)) & 0xFFFF;
  }
  const bool onePass = flags & 0x08;
  const bool detect = flags & 0x10;
  const bool listing = flags & 0x20;
  const bool typed = flags & 0x40;  // the answers come from standard input instead of /C:

  if (std::FILE* f = std::fopen("IMG.BIN", "wb")) {
    if (imageSize > 0) std::fwrite(data + 3, 1, imageSize, f);
    std::fclose(f);
  }
  const std::string answers = std::string(Variants[flags % 5]) + ",16'" + Hex(start) + "," + (onePass ? "Y" : "N") +
                              (onePass ? "" : detect ? ",Y" : ",N");
  std::string typedAnswers = answers;
  for (char& c : typedAnswers) {
    if (c == ',') c = '\n';
  }
  StringConsoleContext run(typed ? typedAnswers + "\n" : "");
  Context& ctx = run.ctx;
  ctx.Args = {listing ? "IMG/L" : "IMG"};
  if (!typed) ctx.Args.push_back("/C:" + answers);
  const size_t switches = imageSize % 3;
  if (switches != 0) {
    // Attached to the name, or as words of their own after the answers.
    const bool attached = imageSize % 2 == 0;
    std::string list;
    if (switches == 2) {
      list = "/E:0x" + Hex(start) + "," + std::to_string(start);
      for (size_t i = 0; i + 1 < imageSize && i < 6; i += 2) {
        const unsigned word = data[size - 1 - i] | (data[size - 2 - i] << 8);
        list += (i % 4 == 0 ? ",0x" : ",16'") + Hex(word);
      }
    }
    if (attached) {
      ctx.Args[0] = std::string("IMG") + list + "/V" + (listing ? "/L" : "");
    } else {
      if (!list.empty()) ctx.Args.push_back(list);
      ctx.Args.push_back("/v");
    }
  }
  const int status = RunProgram(ctx);
  // Only the statuses the program documents may come back.
  const bool known = status == 0 || (status >= 1 && status <= 10) || (status >= 100 && status <= 103);
  if (!known) std::abort();
  if (status == 0) {
    const Variant variants[] = {Variant::R6502, Variant::R65C02, Variant::R65SC02, Variant::Melps740,
                                Variant::Melps740MulDiv};
    CheckRoundTrip(listing ? "IMG.LST" : "IMG.ASM", variants[flags % 5], data + 3, imageSize, start, onePass,
                   1 + data[1] % 97);
  }
  return 0;
}
