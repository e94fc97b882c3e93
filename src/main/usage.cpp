// The usage and version texts, answered before any run.
#include "main/usage.h"

#include <string>

namespace {
#ifndef QUENDORAX_VERSION
#error "QUENDORAX_VERSION comes from the project version"
#endif

// The banner as the dialog prints it: its date line is part of the version.
constexpr std::string_view VersionText =
    "quendorax " QUENDORAX_VERSION "\n"
    "QUENDORAX   1.0   3-II-1994\n";

// A raw string ends at the first closing parenthesis directly followed by a double quote, so the
// text must not hold that pair; single quotes, double quotes and parentheses are otherwise free.
// Line ends are bare LF here, and ShowRequestedText puts the CR before each one.
constexpr std::string_view UsageText = R"(Usage: quendorax NAME [OUTPUT/L | OUTPUT/O] [/D] [/E:a,b,...] [/V]
                 [/C:answer,answer,...]
       quendorax --help | -h | /?     this text
       quendorax --version            name, version and date

Disassembles NAME.BIN, a raw memory image of a 6502, 65C02, 65SC02 or
MELPS740 program, into an assembly source NAME.ASM, or with /L a listing
NAME.LST. The command line is read in upper case and a switch counts
wherever it stands; write /L and /O before /C:.

Switches:
  /L          write a listing (address and byte columns) to NAME.LST;
              OUTPUT/L after NAME writes OUTPUT.LST
  /O          OUTPUT/O after NAME writes the source to OUTPUT.ASM
              (/L wins when both are given)
  /D          print the ten entries of the /C: list before the dialog
  /C:a,b,...  answer the questions below in advance, in their order; an
              empty entry (,,) leaves that question to the console; the
              list ends at the first blank
  /E:a,b,...  entry points (49152, 16'C000 or 0xC000) for an analysis of
              a real ROM in place of the tracing from the start address;
              two passes with detection only
  /V          the processor's vectors in the image are entry points too
              (6502 family: NMI, RESET, IRQ/BRK at FFFA-FFFF; MELPS740:
              its vector table FFDC-FFFD)

Questions, after the banner (one line of standard input each; an empty
answer, and every answer after the end of the input, takes the default):
  1. Select (0=6502 C=65C02 M=MELPS740 S=65SC02):
       0, C, M or S by the first character, asked again for any other;
       default 0
  2. Does the CPU support the instructions MUL and DIV (Y/N):
       only after M; Y, anything else means N; default N
  3. Start address (decimal or 16'hexadecimal, 0=return):
       the address of the image's first byte, 49152 or 16'C000;
       default 0
  4. Disassemble as debugger in one pass ? (Y/N=return)
       Y: every byte as an instruction, numbers instead of names, no
       symbol list; default N (two passes)
  5. Detect program and data areas ? (Y/N=return)
       two passes only; Y: trace the flow of control from the start
       address and write every byte it does not reach as data;
       default N (everything as code)

Examples (a shell takes ' as a quote: give the start address in decimal,
or quote the word that holds 16', as in "/C:C,16'C000,N,N"):
  quendorax ROM /C:0,57344,N,Y          6502 at E000, areas -> ROM.ASM
  quendorax ROM/L "/C:C,16'C000,N,N"    65C02, all as code -> ROM.LST
  quendorax FIRM LISTING/L /C:M,Y,0,Y   MELPS740 with MUL and DIV, one pass
                                        -> LISTING.LST
  quendorax ROM /E:0xC000 /V /C:0,49152,N,Y
                                        entry C000 and the vectors -> ROM.ASM

Output: the source or listing goes to a file beside NAME (or named by
OUTPUT), its name in upper case; a file of that name is written over.
The dialog, the progress and the messages go to standard output. The exit
status is 0 after a normal run; the manual page quendorax(1) lists the
others.
)";
}  // namespace

// The views returned point at the constants above, not into args, so they stay valid after the
// argument list is gone. An empty view means no request, so a request's own text must not be
// empty.
std::string_view RequestedText(const std::vector<std::string_view>& args) {
  // The count is checked before args[0] is touched, so an empty list is fine. The two words --help
  // ROM give size 2 and go on as a run.
  if (args.size() != 1) return {};
  const std::string_view arg = args[0];
  // Matching is exact and case-sensitive, unlike the switches of a run: -H or --Help falls through
  // to the empty view.
  if (arg == "--help" || arg == "-h" || arg == "/?") return UsageText;
  if (arg == "--version") return VersionText;
  return {};
}

int ShowRequestedText(std::string_view text, ConsoleSink& out, ConsoleSink& err) {
  std::string lines;
  lines.reserve(text.size() + 64);
  for (char c : text) {
    // The text must use bare LF: A, LF, B goes out as A, CR, LF, B, while a CR LF already there
    // would become CR CR LF.
    if (c == '\n') lines += '\r';
    lines += c;
  }
  // The flush is part of the test because a buffered sink can accept the text and fail only when
  // handing it on; a failed write skips the flush.
  if (out.Write(lines) && out.Flush()) return 0;
  const std::string message = "Runtime error " + std::to_string(RuntimeConsoleWrite) + "\r\n";
  // The results on err are ignored: there is no further place to report to, and the status 102
  // still tells the caller.
  err.Write(message);
  err.Flush();
  return RuntimeConsoleWrite;
}
