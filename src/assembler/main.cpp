// quendorax-asm: assembles a source in the notation quendorax writes back into a raw image.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "assembler/assembly.h"
#include "assembler/imagefile.h"

namespace {
namespace fs = std::filesystem;

constexpr int StatusFaults = 1;  // the source has faults: messages, no image
constexpr int StatusUsage = 2;   // a bad command line, or a file that cannot be read or written
constexpr size_t MostMessages = 100;

const char* const Usage =
    "usage: quendorax-asm SOURCE [-o IMAGE]\n"
    "Assembles SOURCE, written in the notation of quendorax (a .ASM source or a .LST listing),\n"
    "into the raw image of the bytes from its lowest to its highest address. Without -o the\n"
    "image is SOURCE with the extension .IMG.\n";

// The default image name: the source's with the extension .IMG.
fs::path ImageNameOf(const fs::path& source) {
  fs::path image = source;
  image.replace_extension(".IMG");
  return image;
}

bool SameFile(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  if (fs::exists(a, ec) && fs::exists(b, ec)) return fs::equivalent(a, b, ec);
  return fs::weakly_canonical(a, ec) == fs::weakly_canonical(b, ec);
}

// Assembles the source file; false when it cannot be read.
bool AssembleSource(Assembly& a, const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  std::error_code ec;
  const uintmax_t size = fs::file_size(path, ec);
  const bool good = AssembleFile(a, f, ec ? 0 : static_cast<size_t>(size));
  std::fclose(f);
  return good;
}

// A text to a standard stream as it is, NULs and all (C stdio: the C++ stream library would
// cost its start-up in every run).
void Put(std::FILE* stream, const std::string& text) { std::fwrite(text.data(), 1, text.size(), stream); }

std::string Hex4(uint32_t value) {
  char text[8];
  std::snprintf(text, sizeof text, "%X", value);
  return std::string("16'") + text;
}
}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    Put(stdout, Usage);
    return 0;
  }
  if (args.size() == 1 && args[0] == "--version") {
    Put(stdout, std::string("quendorax-asm ") + QUENDORAX_VERSION + "\n");
    return 0;
  }
  std::string source;
  std::string image;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "-o" && i + 1 < args.size() && image.empty()) {
      image = args[++i];
    } else if (source.empty() && !args[i].empty() && args[i] != "-o") {
      source = args[i];
    } else {
      Put(stderr, Usage);
      return StatusUsage;
    }
  }
  if (source.empty()) {
    Put(stderr, Usage);
    return StatusUsage;
  }
  if (image.empty()) image = ImageNameOf(source).string();
  if (SameFile(source, image)) {
    Put(stderr, "quendorax-asm: the image " + image + " would overwrite the source; name another with -o\n");
    return StatusUsage;
  }

  auto assembly = std::make_unique<Assembly>();
  Assembly& a = *assembly;
  if (!AssembleSource(a, source)) {
    Put(stderr, "quendorax-asm: cannot read " + source + "\n");
    return StatusUsage;
  }
  if (!a.Errors.empty()) {
    std::stable_sort(a.Errors.begin(), a.Errors.end(),
                     [](const AsmMessage& x, const AsmMessage& y) { return x.Line < y.Line; });
    for (size_t i = 0; i < a.Errors.size() && i < MostMessages; ++i) {
      Put(stderr, source + ":" + std::to_string(a.Errors[i].Line) + ": " + a.Errors[i].Text + "\n");
    }
    if (a.Errors.size() > MostMessages) {
      Put(stderr, "... and " + std::to_string(a.Errors.size() - MostMessages) + " more\n");
    }
    Put(stderr, "quendorax-asm: " + std::to_string(a.Errors.size()) + (a.Errors.size() == 1 ? " fault" : " faults") +
                    ", no image written\n");
    return StatusFaults;
  }
  std::string error;
  if (!WriteImageFile(a, image, error)) {
    Put(stderr, "quendorax-asm: " + error + "\n");
    return StatusUsage;
  }
  if (a.Low >= a.High) {
    Put(stdout, image + ": no bytes (an empty image)\n");
  } else {
    const uint32_t size = a.High - a.Low;
    Put(stdout, image + ": " + Hex4(a.Low) + " to " + Hex4(a.High - 1) + ", " + std::to_string(size) + " bytes\n");
  }
  return 0;
}
