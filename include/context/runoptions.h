// What the command line and the dialog fixed for the run: the variant, the modes, the
// addresses of the image and the form of the text.
#pragma once

#include <cstdint>
#include <string>

#include "context/analysisswitches.h"

struct RunOptions {
  // Switches and modes.
  bool ListingMode = false;
  bool DebugSwitch = false;
  bool OnePassMode = false;
  bool DisassembleAll = false;
  // The variant.
  bool ExtOps = false;
  bool BitOps = false;
  bool Melps = false;
  bool MulDiv = false;
  char VariantKey = 0;
  std::string ProcName;
  std::string ProcSetName;
  // The image.
  uint16_t StartAddress = 0;
  uint32_t EndAddress = 0;  // one past the last byte, known after pass 1; may be 16'10000
  uint32_t ImageSize = 0;   // bytes, when known before pass 1: sizes the indexes
  // The text: empty, or three TABs in listing mode.
  std::string Indent;
  // Indexes beside the lists (off: every search walks the lists, the plain reference).
  bool UseIndexes = true;
  // /E: and /V.
  AnalysisSwitches Analysis;
};
