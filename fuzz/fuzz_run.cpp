// Fuzz target: a whole run in-process on arbitrary image bytes with arbitrary answers.
//
// Input: byte 0 selects the variant and the modes, bytes 1 and 2 the start address, the rest
// is the image. The image's length picks the analysis switches: none, /V, or /E: with /V, the
// /E: list drawn from the image's last bytes in the forms an address may take. Every run must end normally, with a fatal error or with a runtime error:
// never a crash, a hang, an out-of-bounds access or undefined behaviour.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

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
  Context ctx;
  std::ostringstream console;
  std::string typedAnswers = answers;
  for (char& c : typedAnswers) {
    if (c == ',') c = '\n';
  }
  std::istringstream keyboard(typed ? typedAnswers + "\n" : "");
  StreamSink consoleSink(console);
  StreamSource keyboardSource(keyboard);
  ctx.ConsoleOut = &consoleSink;
  ctx.ConsoleIn = &keyboardSource;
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
  return 0;
}
