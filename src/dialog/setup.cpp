// The setup dialog on the console and the header of the output file.
#include "dialog/dialog.h"
#include "output/console.h"
#include "output/text.h"
#include "symbols/symbols.h"

namespace {
const char* const Banner = "QUENDORAX   1.0   3-II-1994";

// First character of the answer in upper case; an empty answer counts as the default.
char AnswerKey(Context& ctx, const char* defaultText) {
  // The default is stored in WorkLine itself, so there is a first character to read below. Only
  // that one counts: "yes" gives Y.
  if (ctx.WorkLine.empty()) ctx.WorkLine = defaultText;
  char c = ctx.WorkLine[0];
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Needs the start address and the processor choice, so AskModes calls it after its questions. By
// then ctx.FileName holds the output name left by ParseCommandLine.
void WriteHeader(Context& ctx) {
  OutLine(ctx, ctx.Indent + "\t.TITLE\t" + ctx.FileName);
  OutLine(ctx, ctx.Indent + "\t.PROC\t" + ctx.ProcName);
  OutLine(ctx, ctx.Indent + "\t.PROCSET " + ctx.ProcSetName);
  OutLine(ctx, ctx.Indent + "\t.BASE\t10'10");
  OutLine(ctx, "");
  OutLine(ctx, ctx.Indent + "\t.LOC\t16'" + std::string(HexNumber(ctx.StartAddress, -2)));
  OutLine(ctx, "");
}
}  // namespace

void SetupDialog(Context& ctx) {
  ConsoleLine(ctx, Banner);
  OutLine(ctx, std::string(ctx.ListingMode ? "\t\t\t" : "") + "; " + Banner);
  OutLine(ctx, "");
  ctx.ProcName = "R6502";
  // Asks again until the key is known; with canned answers each round uses up one more entry of
  // the list.
  while (true) {
    ConsoleWrite(ctx, "Select (0=6502 C=65C02 M=MELPS740 S=65SC02): ");
    ReadAnswer(ctx);
    // Cleared in each round because the cases below only switch flags on: C sets two of them, S
    // only ExtOps, M only Melps.
    ctx.ExtOps = ctx.BitOps = ctx.Melps = false;
    ctx.VariantKey = AnswerKey(ctx, "0");
    switch (ctx.VariantKey) {
      case '0': ctx.ProcSetName = "R6502"; break;
      case 'C': ctx.ProcSetName = "R65C02"; ctx.ExtOps = ctx.BitOps = true; break;
      case 'M': ctx.ProcSetName = "MELPS740"; ctx.Melps = true; break;
      case 'S': ctx.ProcSetName = "R65SC02"; ctx.ExtOps = true; break;
      default: continue;
    }
    // The breaks inside the switch leave only the switch; this one ends the loop once a key was
    // accepted.
    break;
  }
  // This question takes an answer only after M, so a canned list for that choice needs one more
  // entry.
  if (ctx.Melps) {
    ConsoleWrite(ctx, "Does the CPU support the instructions MUL and DIV (Y/N): ");
    ReadAnswer(ctx);
    ctx.MulDiv = AnswerKey(ctx, "N") == 'Y';
  }
}

// The order of the questions is the order of the /C: entries: /C:0,16'8000,N,Y selects the 6502,
// start address 8000 hexadecimal, two passes and area detection.
void AskModes(Context& ctx) {
  SetupDialog(ctx);
  ctx.SymbolCount = 0;
  // RunPasses flips this before each pass, so starting with true makes the first of two passes run
  // as pass 1.
  ctx.PassTwo = true;
  ConsoleWrite(ctx, "Start address (decimal or 16'hexadecimal, 0=return): ");
  ReadNumber(ctx, ctx.StartAddress);
  ConsoleWrite(ctx, "Disassemble as debugger in one pass ? (Y/N=return) ");
  ReadAnswer(ctx);
  ctx.OnePassMode = AnswerKey(ctx, "N") == 'Y';
  if (ctx.OnePassMode) {
    ConsoleLine(ctx, "Disassemble in one pass. No symbol list. No addresses.");
    // Keeps MakeLine from following areas, which are not asked about in this mode.
    ctx.DisassembleAll = true;
  } else {
    ConsoleWrite(ctx, "Detect program and data areas ? (Y/N=return) ");
    ReadAnswer(ctx);
    // The question is the reverse of the flag: return or anything but Y disassembles all.
    ctx.DisassembleAll = AnswerKey(ctx, "N") != 'Y';
    ConsoleLine(ctx, ctx.DisassembleAll ? "Disassemble all." : "Program area must be in the beginning.");
  }
  CreateSymbolLists(ctx);
  ConsoleLine(ctx, "Command line options:");
  ConsoleLine(ctx, "  /C:71,N,N,0,Y - command line entries: 71, N, N, 0, Y");
  ConsoleLine(ctx, "  name/L        - generate listing file name.LST (else name.ASM)");
  ConsoleLine(ctx, "  name/O        - other output file name.ASM");
  WriteHeader(ctx);
}
