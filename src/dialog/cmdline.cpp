// Command line and files: the input name, the output name from /L and /O, /D and /C:.
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "dialog/dialog.h"
#include "output/console.h"
#include "output/fatal.h"
#include "output/text.h"

namespace {
constexpr size_t AnswerEntryCapacity = 15;
constexpr size_t InputChunk = 1 << 14;

// Characters at 1-based positions; outside the line there is none.
char At(const Context& ctx, size_t pos) {
  return (pos >= 1 && pos <= ctx.WorkLine.size()) ? ctx.WorkLine[pos - 1] : '\0';
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool IsNameChar(char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  switch (c) {
    case '#': case '$': case '-': case ':': case '@': case '\\': case '_':
      return true;
    default:
      return false;
  }
}

// 1-based position of the first occurrence, or 0.
size_t Find(const Context& ctx, const char* text) {
  size_t p = ctx.WorkLine.find(text);
  return p == std::string::npos ? 0 : p + 1;
}

void ReadAnswerList(Context& ctx, size_t q) {
  int i = 1;
  size_t start = q;
  size_t len = 0;
  ctx.NextAnswer = 1;
  auto store = [&] { ctx.AnswerTable[i] = ctx.WorkLine.substr(start - 1, len).substr(0, AnswerEntryCapacity); };
  while (q <= ctx.CmdLength) {
    unsigned char c = static_cast<unsigned char>(At(ctx, q));
    ++q;
    if (c == ',') {
      store();
      start = q;
      len = 0;
      if (i < 10) ++i;
    } else if (c >= 33 && c <= 126) {
      ++len;
    } else {
      store();
      return;
    }
  }
}

bool CreateOutput(Context& ctx) {
  std::string path;
  if (!HostPath(ctx.FileName, path)) return false;
  return ctx.OutFile.Create(path);
}
}  // namespace

void ReadCommandLine(Context& ctx) {
  ctx.WorkLine.clear();
  for (const std::string& arg : ctx.Args) {
    ctx.WorkLine += arg;
    ctx.WorkLine += ' ';
  }
  for (char& c : ctx.WorkLine) c = UpperCase(c);
}

void ScanName(Context& ctx) {
  while (IsBlank(At(ctx, ctx.CmdPos))) ++ctx.CmdPos;
  size_t s = ctx.CmdPos;
  while (true) {
    char c = At(ctx, ctx.CmdPos);
    if (IsNameChar(c)) {
      ++ctx.CmdPos;
      continue;
    }
    // A folder step such as ..\ or .\ at the start of a component belongs to the name;
    // any other full stop starts an extension, which is dropped.
    if (c == '.' && (ctx.CmdPos == s || At(ctx, ctx.CmdPos - 1) == '\\')) {
      size_t q = ctx.CmdPos;
      while (At(ctx, q) == '.') ++q;
      if (At(ctx, q) == '\\') {
        ctx.CmdPos = q;
        continue;
      }
    }
    break;
  }
  ctx.FileName = ctx.WorkLine.substr(s - 1, ctx.CmdPos - s);
}

void BuildOutputName(Context& ctx, const std::string& extension) {
  while (At(ctx, ctx.CmdPos) == '/' && ctx.CmdPos > 2) {
    if (const size_t list = EntryListBefore(ctx, ctx.CmdPos)) {
      ctx.CmdPos = list;
      continue;
    }
    if (At(ctx, ctx.CmdPos - 2) == '/') --ctx.CmdPos;
    --ctx.CmdPos;
  }
  size_t n = 0;
  while (!IsBlank(At(ctx, ctx.CmdPos))) {
    --ctx.CmdPos;
    ++n;
  }
  ctx.FileName = ctx.WorkLine.substr(ctx.CmdPos, n);
  if (ctx.FileName.empty() || ctx.FileName.back() != ':') ctx.FileName += extension;
}

bool OpenInput(Context& ctx) {
  std::error_code ec;
  if (std::filesystem::is_directory(ctx.InputPath, ec)) return false;
  // Reopening must start again at the first byte. A pipe cannot: its reopen would give pass 2
  // nothing, or wait for a writer that never comes.
  const bool reopen = ctx.InputOpen;
  if (reopen) {
    const auto type = std::filesystem::status(ctx.InputPath, ec).type();
    if (type == std::filesystem::file_type::fifo || type == std::filesystem::file_type::socket) return false;
  }
  InputFile& in = ctx.InFile;
  in.Handle = std::fopen(ctx.InputPath.c_str(), "rb");
  if (in.Handle != nullptr) std::setvbuf(in.Handle, nullptr, _IONBF, 0);  // read straight into Buffer
  in.Buffer.resize(InputChunk);
  in.Pos = in.Len = 0;
  in.Eof = false;
  if (in.Handle != nullptr && reopen && std::fseek(in.Handle, 0, SEEK_SET) != 0) {
    std::fclose(in.Handle);  // a stream such as a terminal has no first byte to go back to
    in.Handle = nullptr;
  }
  return in.Handle != nullptr;
}

void CloseInput(Context& ctx) {
  if (ctx.InFile.Handle != nullptr) std::fclose(ctx.InFile.Handle);
  ctx.InFile.Handle = nullptr;
}

void ParseCommandLine(Context& ctx) {
  ctx.CurrentAnswer.clear();
  ctx.NextAnswer = 0;
  ReadCommandLine(ctx);
  ctx.CmdPos = 1;
  ctx.InputOpen = false;
  ctx.OutputOpen = false;
  ctx.FileName.clear();
  ctx.WorkLine = " " + ctx.WorkLine + "\r";
  ctx.CmdLength = ctx.WorkLine.size();
  if (ctx.CmdLength <= 2) Fatal(ctx, FatalCode::CommandLineEmpty);
  ReadRunSwitches(ctx);

  ScanName(ctx);
  ctx.FileName += ".BIN";
  bool opened = HostPath(ctx.FileName, ctx.InputPath) && OpenInput(ctx);
  CheckIo(ctx, opened, FatalCode::CannotOpen);
  ctx.InputOpen = true;
  std::error_code ec;
  const auto imageSize = std::filesystem::file_size(ctx.InputPath, ec);
  if (!ec) ctx.Symbols.ReserveFor(imageSize);

  if (size_t p = Find(ctx, "/L")) {
    ctx.CmdPos = p;
    ctx.ListingMode = true;
    BuildOutputName(ctx, ".LST");
  } else if (size_t q = Find(ctx, "/O")) {
    ctx.CmdPos = q;
    ctx.ListingMode = false;
    BuildOutputName(ctx, ".ASM");
  } else {
    ctx.ListingMode = false;
    ctx.FileName = ctx.FileName.substr(0, ctx.FileName.size() - 3) + "ASM";
  }
  CheckIo(ctx, CreateOutput(ctx), FatalCode::ErrorToCreate);
  ctx.OutputOpen = true;

  ctx.DebugSwitch = Find(ctx, "/D") != 0;
  ctx.Indent = ctx.ListingMode ? "\t\t\t" : "";
  for (int n = 1; n <= 10; ++n) ctx.AnswerTable[n].clear();
  if (size_t p = Find(ctx, "/C:")) ReadAnswerList(ctx, p + 3);
  if (ctx.DebugSwitch) {
    for (int n = 1; n <= 10; ++n) {
      ConsoleLine(ctx, (n < 10 ? " " : "") + std::to_string(n) + ": " + ctx.AnswerTable[n]);
    }
  }
}
