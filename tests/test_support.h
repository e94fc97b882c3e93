// In-process fixtures: a Context with its console on string streams and an image in a temporary file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "areas/areas.h"
#include "context/context.h"
#include "decode/decode.h"
#include "dialog/dialog.h"
#include "dialog/streamconsole.h"
#include "main/passes.h"
#include "output/console.h"
#include "output/fatal.h"
#include "output/hextext.h"
#include "output/text.h"
#include "symbols/symbols.h"

struct TestRun : StringConsoleContext {
  std::string outPath;
  std::FILE* outFile = nullptr;  // owned by ctx.OutFile

  TestRun() = default;
  TestRun(const TestRun&) = delete;
  TestRun& operator=(const TestRun&) = delete;
  ~TestRun() {
    if (ctx.InFile.Handle != nullptr) std::fclose(ctx.InFile.Handle);
  }

  // The image, read from its first byte.
  void Image(const std::vector<uint8_t>& bytes) {
    std::FILE* f = std::tmpfile();
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::rewind(f);
    ctx.InFile.Handle = f;
    ctx.InFile.Buffer.resize(1 << 16);
    ctx.InFile.Pos = ctx.InFile.Len = 0;
    ctx.InFile.Eof = false;
    ctx.InputOpen = true;
  }

  // An output file whose text Output() returns.
  void Output() {
    outFile = std::tmpfile();
    ctx.OutFile.Adopt(outFile);
    ctx.OutputOpen = true;
  }
  std::string OutputText() {
    ctx.OutFile.Flush();
    std::fflush(outFile);
    std::rewind(outFile);
    std::string text;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, outFile)) > 0) text.append(buf, n);
    return text;
  }

  // The variant of the setup dialog by its answer key ('0', 'C', 'S', 'M').
  void Variant(char key, bool mulDiv = false) {
    ctx.ExtOps = key == 'C' || key == 'S';
    ctx.BitOps = key == 'C';
    ctx.Melps = key == 'M';
    ctx.MulDiv = key == 'M' && mulDiv;
  }

  // Empty symbol lists, as the setup dialog leaves them; in one-pass mode with the scratch node.
  void Symbols(bool onePass = false) {
    ctx.OnePassMode = onePass;
    CreateSymbolLists(ctx);
    ctx.SymbolCount = 0;
  }
};
