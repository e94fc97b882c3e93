// The two files of a run: the image, read byte by byte through a buffer, and the output text.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "output/outputfile.h"

struct InputFile {
  std::FILE* Handle = nullptr;
  std::vector<unsigned char> Buffer;
  size_t Pos = 0;
  size_t Len = 0;
  bool Eof = false;
};

struct Files {
  InputFile InFile;
  OutputFile OutFile;
  bool InputOpen = false;
  bool OutputOpen = false;
  std::string FileName;   // the input name, then the output name
  std::string InputPath;  // host path of the image, for reopening it
};
