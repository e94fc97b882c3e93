// Small crafted images for the analysis tests, and their shape after it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "analysis/analysis.h"

namespace analysis_test {
using Bytes = std::vector<uint8_t>;

inline ImageView Image(uint32_t start, Bytes bytes, Variant cpu = Variant::R6502) {
  ImageView image;
  image.Cpu = cpu;
  image.Start = start;
  image.Bytes = std::move(bytes);
  return image;
}

inline std::vector<EntryPoint> Entries(std::initializer_list<uint16_t> addresses) {
  std::vector<EntryPoint> entries;
  for (uint16_t a : addresses) entries.push_back({a, "", false});
  return entries;
}

// The image as one letter per byte: I for the first byte of an instruction, i for the others
// of it, . for data.
inline std::string Shape(const ImageView& image, const AnalysisResult& r) {
  std::string shape;
  for (uint32_t at : r.Starts) {
    const size_t i = at - image.Start;
    EXPECT_GE(i, shape.size()) << "instructions out of order or overlapping at " << at;
    shape.resize(i, '.');
    shape += 'I';
    shape.append(FormOf(image.Cpu, image.Bytes[i]).Length - 1u, 'i');
  }
  EXPECT_LE(shape.size(), image.Bytes.size());
  shape.resize(image.Bytes.size(), '.');
  return shape;
}

inline std::string Analysed(const ImageView& image, const std::vector<EntryPoint>& entries) {
  const AnalysisResult r = Analyse(image, entries);
  EXPECT_EQ(r.ProgramBytes + r.DataBytes, image.Bytes.size());
  const std::string shape = Shape(image, r);
  // The program areas are built from the program bits: they must be the instructions' bytes
  // (not the bytes before a BIT skip's target, say).
  for (size_t i = 0; i < shape.size(); ++i) {
    const bool program = i / 64 < r.ProgramBits.size() && (r.ProgramBits[i / 64] >> (i % 64) & 1) != 0;
    EXPECT_EQ(program, shape[i] != '.') << "program bit of " << image.Start + i;
  }
  return shape;
}

// The image with part copied in at offset; bytes between are fill (16'02: no instruction of
// the 6502).
inline Bytes At(Bytes image, size_t offset, const Bytes& part, uint8_t fill = 0x02) {
  if (image.size() < offset + part.size()) image.resize(offset + part.size(), fill);
  std::copy(part.begin(), part.end(), image.begin() + static_cast<std::ptrdiff_t>(offset));
  return image;
}

// Handlers of five bytes each: LDA #n; STA 16'10; RTS, n from 1.
inline Bytes Handlers(int count) {
  Bytes h(5 * static_cast<size_t>(count));
  for (size_t i = 0; i < h.size(); i += 5) {
    h[i] = 0xA9;
    h[i + 1] = static_cast<uint8_t>(i / 5 + 1);
    h[i + 2] = 0x85;
    h[i + 3] = 0x10;
    h[i + 4] = 0x60;
  }
  return h;
}
}  // namespace analysis_test
