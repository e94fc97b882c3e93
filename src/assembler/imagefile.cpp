// The image file.
#include "assembler/imagefile.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

// Writes the bytes from Low up to, but not including, High into a .part file, then renames it to
// the path once it has closed without error; an empty range gives an empty file.
bool WriteImageFile(const Assembly& a, const std::string& path, std::string& error) {
  const std::string part = path + ".part";
  std::FILE* f = std::fopen(part.c_str(), "wb");
  if (f == nullptr) {
    error = "cannot create " + part;
    return false;
  }
  bool good = true;
  if (a.Low < a.High) {
    const size_t size = a.High - a.Low;
    good = std::fwrite(a.Memory.get() + a.Low, 1, size, f) == size;
  }
  // fclose stands first so that it runs even after a short write.
  good = std::fclose(f) == 0 && good;
  std::error_code ec;
  if (good) std::filesystem::rename(part, path, ec);
  if (!good || ec) {
    std::filesystem::remove(part, ec);
    error = "cannot write " + path;
    return false;
  }
  return true;
}
