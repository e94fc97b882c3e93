// End-to-end robustness: inputs that cannot be read as expected, outputs that cannot be written,
// closed and broken standard streams, command lines of extreme length, truncated images and
// images built to make the tracing as deep and long as possible. Every run must end with its
// message and exit status, never by a signal, and an output cut short must not look finished.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

#include "e2e_support.h"

using namespace e2e;

namespace {
const std::string kMerge = "\r\nMake Program areas contiguous: ";
const std::string kAddData = "\r\nAdd Data areas: ";
const std::string kNop = "\tNOP\r\n";

std::string Stars(long lines) { return std::string(static_cast<size_t>(lines / 100), '*'); }

std::string Hex(unsigned value, int digits = 0) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*X", digits, value);
  return text;
}

// A finished two-pass output ends with ".END" and the summary line; one cut short has neither.
bool LooksFinished(const std::string& output) {
  return output.find("\t.END\r\n") != std::string::npos || output.find("Lines/Symbols: ") != std::string::npos;
}

bool IsPrefixOf(const std::string& part, const std::string& whole) {
  return part.size() <= whole.size() && whole.compare(0, part.size(), part) == 0;
}

// The console of a run whose questions all read an empty (or closed) standard input.
std::string DefaultDialog() { return kBanner + "\r\n" + kSelect + kStart + kOnePass + kDetect + kDisassembleAll + kHelp; }

void Link(const TempDir& dir, const std::string& target, const std::string& name) {
  std::error_code ec;
  fs::create_symlink(target, dir.Run() / name, ec);
  ASSERT_FALSE(ec) << name << ": " << ec.message();
}

// The whole output of a run of `lines` NOPs at address 0, for checking that a cut-short
// output holds nothing but a prefix of it.
std::string NopOutput(const std::string& title, size_t lines, bool onePass) {
  const std::string body = Header(false, title, "R6502", "0") + Times(kNop, lines);
  return onePass ? body : body + kEmptySymbolList + Closing(false, static_cast<long>(lines), 1);
}

// ---- Inputs ----

TEST(InputFaultTest, InputThatCannotBeOpenedEndsWithFatal4AndCreatesNothing) {
  struct Case {
    std::string what;
    std::function<void(const TempDir&)> make;
    std::vector<std::string> names;  // the working folder afterwards
  };
  const std::vector<Case> cases{
      {"folder found in another case", [](const TempDir& d) { fs::create_directory(d.Run() / "prog.bin"); },
       {"prog.bin"}},
      {"link to a folder", [](const TempDir& d) { Link(d, d.Root().string(), "PROG.BIN"); }, {"PROG.BIN"}},
      {"link to nothing", [](const TempDir& d) { Link(d, "NOWHERE.BIN", "PROG.BIN"); }, {"PROG.BIN"}},
      {"link to itself", [](const TempDir& d) { Link(d, "PROG.BIN", "PROG.BIN"); }, {"PROG.BIN"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    c.make(dir);
    RunResult r = Quendorax(dir, {"PROG/C:0,0,N,N"});
    EXPECT_EQ(r.console, "\r\nFATAL: Cannot open PROG.BIN\r\n");
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(dir.Names(), c.names);
  }
}

TEST(InputFaultTest, DevicesAndUnreadableFilesAsImages) {
  struct Case {
    std::string target;  // what PROG.BIN links to
    int status;
    std::string console;  // after the dialog
    std::string output;   // the whole output, or for a runtime error the text it may begin with
  };
  const std::string header = Header(false, "PROG.ASM", "R6502", "0");
  const std::vector<Case> cases{
      // An empty image.
      {"/dev/null", 0, TwoPassConsole("", 0, 1), header + kEmptySymbolList + Closing(false, 0, 1)},
      // An endless image is stopped where the address space ends.
      {"/dev/zero", 8, "\r\n1st pass\r\n" + Stars(65536) + "\r\nFATAL: Image exceeds address space\r\n", header},
      // Opens, but every read fails.
      {"/proc/self/mem", 100, "\r\n1st pass\r\nRuntime error 100\r\n", header},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    if (!fs::exists(c.target)) {
      ADD_FAILURE() << "no " << c.target << " on this machine";
      continue;
    }
    TempDir dir;
    Link(dir, c.target, "PROG.BIN");
    RunResult r = Quendorax(dir, {"PROG/C:0,0,N,N"});
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.console, CannedDialog("0", "0", false) + c.console);
    const std::string output = dir.Read("PROG.ASM").value_or("<missing>");
    if (c.status >= 100) {
      // Ended at once: at most the part written so far, and nothing that looks finished.
      EXPECT_TRUE(IsPrefixOf(output, c.output)) << output;
    } else {
      EXPECT_EQ(output, c.output);
    }
  }
}

// An image that can be read only once: from a pipe (through /dev/stdin) or a named pipe.
TEST(InputFaultTest, ImageFromAPipeIsReadOnceAndCannotBeResetForPassTwo) {
  struct Case {
    std::string what;
    bool fifo;
    bool onePass;
    bool detect;
    int status;
    std::string console;  // after the dialog
    std::string output;
  };
  const std::string header = Header(false, "PROG.ASM", "R6502", "0");
  const std::vector<Case> cases{
      {"pipe, one pass", false, true, false, 0, OnePassConsole("", 3), header + "\tNOP\r\n\tNOP\r\n\tRET\r\n"},
      {"pipe, two passes", false, false, false, 7, "\r\n1st pass\r\n\r\n\r\nFATAL: Cannot reset source\r\n", header},
      // The reopen of a named pipe would wait for a writer that never comes.
      {"named pipe, two passes", true, false, true, 7, "\r\n1st pass\r\n\r\n\r\nFATAL: Cannot reset source\r\n",
       header},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string answers = c.onePass ? "0,0,Y" : c.detect ? "0,0,N,Y" : "0,0,N,N";
    RunResult r;
    if (c.fifo) {
      ASSERT_EQ(::mkfifo((dir.Run() / "PROG.BIN").c_str(), 0600), 0);
      r = Shell(dir, "printf '\\xEA\\xEA\\x60' >PROG.BIN &\n"
                     "timeout 120 bash -c 'quendorax PROG/C:" + answers + "'\nstatus=$?\nwait\nexit $status");
    } else {
      Link(dir, "/dev/stdin", "PROG.BIN");
      r = Shell(dir, "cat | quendorax PROG/C:" + answers + "\nexit ${PIPESTATUS[1]}", "\xEA\xEA\x60");
    }
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.console, CannedDialog("0", "0", c.onePass, c.detect) + c.console);
    EXPECT_EQ(dir.Read("PROG.ASM").value_or("<missing>"), c.output);
  }
}

// A file of /proc tells the size 0 and holds more: the analysis reads it to its end, as it reads
// a file of the same bytes.
TEST(InputFaultTest, AnImageWhoseSizeIsNotToldIsAnalysedLikeTheSameBytesInAFile) {
  const std::optional<std::string> text = TempDir::ReadAt("/proc/version");
  if (!text || text->empty()) GTEST_SKIP() << "no /proc/version";
  TempDir proc;
  TempDir file;
  Link(proc, "/proc/version", "PROG.BIN");
  file.Write("PROG.BIN", Bytes(text->begin(), text->end()));
  const std::vector<std::string> args{"PROG", "/C:0,0,N,Y", "/E:0", "/V"};
  const RunResult fromProc = Quendorax(proc, args);
  const RunResult fromFile = Quendorax(file, args);
  EXPECT_EQ(fromFile.status, 0);
  EXPECT_NE(fromFile.console.find("data bytes: "), std::string::npos) << fromFile.console;
  EXPECT_EQ(fromProc.status, fromFile.status);
  EXPECT_EQ(fromProc.console, fromFile.console);
  EXPECT_EQ(proc.Read("PROG.ASM"), file.Read("PROG.ASM"));
}

// The same input read through a named pipe, one byte beyond the top of memory: the analysis reads
// it before pass 1 and stops it there, as the size of a file would.
TEST(InputFaultTest, AnImageWhoseSizeIsNotToldEndsBeforePassOneWhenItPassesTheTopOfMemory) {
  TempDir dir;
  ASSERT_EQ(::mkfifo((dir.Run() / "PROG.BIN").c_str(), 0600), 0);
  const RunResult r = Shell(dir, "head -c 65537 /dev/zero >PROG.BIN &\n"
                                 "timeout 120 bash -c 'quendorax PROG /C:0,0,N,Y /E:0'\nstatus=$?\nwait\nexit $status");
  EXPECT_EQ(r.status, 8);
  EXPECT_EQ(r.console, CannedDialog("0", "0", false, true) + "\r\nFATAL: Image exceeds address space\r\n");
}

// ---- Outputs ----

TEST(OutputFaultTest, OutputThatCannotBeCreatedEndsWithFatal5NamingIt) {
  struct Case {
    std::string word;  // the word carrying /O
    std::string name;
  };
  const std::vector<Case> cases{
      {"NOSUCH\\DEEPER\\OUT/O", "NOSUCH\\DEEPER\\OUT.ASM"},  // folders that do not exist
      {"PROG.BIN\\OUT/O", "PROG.BIN\\OUT.ASM"},              // a file used as a folder
      {"\\PROC\\VERSION/O", "\\PROC\\VERSION.ASM"},          // a file system that creates nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    TempDir dir;
    dir.Write("PROG.BIN", {0xEA});
    RunResult r = Quendorax(dir, {"PROG", c.word});
    EXPECT_EQ(r.console, "\r\nFATAL: Error to create " + c.name + "\r\n");
    EXPECT_EQ(r.status, 5);
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"PROG.BIN"});
  }
}

TEST(OutputFaultTest, OutputFolderOnAReadOnlyFileSystemEndsWithFatal5) {
  TempDir dir;
  dir.Write("PROG.BIN", {0xEA});
  fs::create_directory(dir.Run() / "RO");
  // A private mount, gone with the shell; where mounting is not allowed the test cannot run.
  RunResult r = Shell(dir, "unshare -m bash -c 'mount -t tmpfs -o ro,size=16k tmpfs RO || exit 77\n"
                           "quendorax PROG RO\\\\OUT/O'");
  if (r.status == 77 || r.status == 127 || r.errors.find("unshare:") != std::string::npos) {
    GTEST_SKIP() << "no private mounts here: " << r.errors;
  }
  EXPECT_EQ(r.console, "\r\nFATAL: Error to create RO\\OUT.ASM\r\n");
  EXPECT_EQ(r.status, 5);
  EXPECT_TRUE(dir.Names(dir.Run() / "RO").empty());
}

// The name leads to a file that opens for writing but takes no byte.
TEST(OutputFaultTest, OutputThatRefusesItsBytesEndsWithErrorOAndStatus10) {
  if (::geteuid() != 0 || !fs::exists("/proc/version")) GTEST_SKIP() << "needs root and /proc/version";
  TempDir dir;
  dir.Write("PROG.BIN", {0xEA});
  Link(dir, "/proc/version", "PROG.ASM");
  RunResult r = Quendorax(dir, {"PROG/C:0,0,N,N"});
  EXPECT_EQ(r.console, CannedDialog("0", "0", false) + TwoPassConsole("", 1, 1) + "Error: O\r\n");
  EXPECT_EQ(r.status, 10);
}

// A failed output write ends the run at once with status 101 and no summary; what is still
// buffered when the file is closed fails there instead, with "Error: O" after the summary and
// status 10. Which of the two a given output meets depends on how much is buffered.
void ExpectWriteOrCloseError(const RunResult& r, const std::string& dialog, const std::string& passes) {
  if (r.status == 10) {
    EXPECT_EQ(r.console, dialog + passes + "Error: O\r\n");
  } else {
    EXPECT_EQ(r.status, 101);
    EXPECT_TRUE(IsPrefixOf(dialog, r.console)) << r.console.substr(0, 200);
    EXPECT_TRUE(EndsWith(r.console, "Runtime error 101\r\n")) << Last(r.console, 200);
    EXPECT_EQ(r.console.find("Lines"), std::string::npos);
  }
}

// A file-size limit of 16 KiB: the program ignores SIGXFSZ, so a write beyond the limit fails
// instead of killing it. The console goes through a pipe, which the limit does not touch.
TEST(FullFileSystemTest, FileSizeLimitEndsWithAWriteOrCloseError) {
  struct Case {
    size_t lines;  // NOPs in the image
    bool onePass;
  };
  const std::vector<Case> cases{{3000, false}, {3000, true}, {0x10000, false}, {0x10000, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.lines) + (c.onePass ? " lines, one pass" : " lines, two passes"));
    TempDir dir;
    dir.Write("PROG.BIN", Repeat(0xEA, c.lines));
    const std::string answers = c.onePass ? "0,0,Y" : "0,0,N,N";
    RunResult r = Shell(dir, "(ulimit -f 16; quendorax PROG/C:" + answers + ") | cat\nexit ${PIPESTATUS[0]}");
    const long n = static_cast<long>(c.lines);
    const std::string stars = Stars(n);
    ExpectWriteOrCloseError(r, CannedDialog("0", "0", c.onePass),
                            c.onePass ? OnePassConsole(stars, n) : TwoPassConsole(stars, n, 1));
    const std::string output = dir.Read("PROG.ASM").value_or("<missing>");
    EXPECT_LE(output.size(), 16u * 1024);
    EXPECT_TRUE(IsPrefixOf(output, NopOutput("PROG.ASM", c.lines, c.onePass))) << Last(output, 100);
    EXPECT_FALSE(LooksFinished(output));
  }
}

TEST(FullFileSystemTest, OutputOnATinyFileSystemEndsWithRuntimeError101) {
  TempDir dir;
  dir.Write("PROG.BIN", Repeat(0xEA, 0x10000));
  fs::create_directory(dir.Run() / "FULL");
  // The partial output is copied out before the private mount goes away.
  RunResult r = Shell(dir, "unshare -m bash -c 'mount -t tmpfs -o size=16k tmpfs FULL || exit 77\n"
                           "quendorax PROG FULL\\\\OUT/O/C:0,0,N,N\nstatus=$?\n"
                           "cp FULL/OUT.ASM ../partial.asm\nexit $status'");
  if (r.status == 77 || r.status == 127 || r.errors.find("unshare:") != std::string::npos) {
    GTEST_SKIP() << "no private mounts here: " << r.errors;
  }
  ExpectWriteOrCloseError(r, CannedDialog("0", "0", false), TwoPassConsole(Stars(0x10000), 0x10000, 1));
  const std::string output = TempDir::ReadAt(dir.Root() / "partial.asm").value_or("<missing>");
  EXPECT_LE(output.size(), 16u * 1024);
  EXPECT_TRUE(IsPrefixOf(output, NopOutput("FULL\\OUT.ASM", 0x10000, false))) << Last(output, 100);
  EXPECT_FALSE(LooksFinished(output));
}

// ---- An output file that exists already ----

// Whatever the old file held, longer or shorter, the new output replaces it exactly, also when
// the run ends early by a fatal error or a failed write.
TEST(ExistingOutputTest, OldOutputIsReplacedWhollyHoweverTheRunEnds) {
  struct Case {
    std::string name;
    size_t oldSize;
    std::string command;
    std::string expected;  // the whole new output; empty: only a prefix of `prefixOf`, cut short
    std::string prefixOf;
  };
  const std::vector<Case> cases{
      {"two passes over a longer file", 200000, "quendorax PROG/C:0,0,N,N", NopOutput("PROG.ASM", 300, false), ""},
      {"one pass over a longer file", 200000, "quendorax PROG/C:0,0,Y", NopOutput("PROG.ASM", 300, true), ""},
      {"two passes over a shorter file", 10, "quendorax PROG/C:0,0,N,N", NopOutput("PROG.ASM", 300, false), ""},
      {"fatal 8 over a longer file", 200000, "quendorax PROG/C:0,65535,N,N", Header(false, "PROG.ASM", "R6502", "FFFF"), ""},
      {"file size limit over a longer file", 200000, "(ulimit -f 16; quendorax BIG/C:0,0,N,N) | cat", "",
       NopOutput("PROG.ASM", 0x10000, false)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.Write("PROG.BIN", Repeat(0xEA, 300));
    dir.Write("BIG.BIN", Repeat(0xEA, 0x10000));
    const std::string target = c.command.find("BIG") != std::string::npos ? "BIG.ASM" : "PROG.ASM";
    dir.Write(target, Repeat('Z', c.oldSize));
    Shell(dir, c.command);
    const std::string output = dir.Read(target).value_or("<missing>");
    EXPECT_EQ(output.find('Z'), std::string::npos) << Last(output, 100);
    if (!c.expected.empty()) {
      EXPECT_TRUE(output == c.expected) << output.size() << " bytes, ending " << Last(output, 100);
    } else {
      // The limit cuts the run short: the file holds the start of the output and nothing else.
      std::string whole = c.prefixOf;
      whole.replace(whole.find("PROG.ASM"), 8, "BIG.ASM");
      EXPECT_FALSE(output.empty());
      EXPECT_TRUE(IsPrefixOf(output, whole)) << Last(output, 100);
      EXPECT_FALSE(LooksFinished(output));
    }
  }
}

// A run stopped by a signal while it writes keeps what it wrote and nothing of the old file,
// and ends by the signal. The image comes through a pipe so that the run can be caught
// midway: the signal lands while it waits for more bytes, after a first full buffer.
TEST(ExistingOutputTest, RunStoppedBySignalLeavesOnlyWhatItWrote) {
  if (UnderWrapper()) GTEST_SKIP() << "the signal must reach the program itself";
  TempDir dir;
  dir.Write("PIPE.ASM", Repeat('Z', 200000));
  // A slow build (under AddressSanitizer) may still be working through the bytes it has read
  // when the signal comes, and stops at the next line, before the last bytes are written: the
  // shell then must not die of writing them into the closed pipe.
  const std::string script =
      "mkfifo PIPE.BIN || exit 77\n"
      "trap '' PIPE\n"
      "" + ShellQuote(QUENDORAX_BIN) + " PIPE/C:0,0,Y >console.txt </dev/null &\n"
      "pid=$!\n"
      "exec 3>PIPE.BIN\n"
      "head -c 20000 /dev/zero | tr '\\0' '\\352' >&3\n"
      // The stars show that the run is in its pass: wait for them, at most ten seconds.
      "for i in $(seq 1000); do grep -q '[*]' console.txt && break; sleep 0.01; done\n"
      "kill -TERM $pid\n"
      "sleep 0.1\n"
      "printf '\\352\\352' >&3 2>/dev/null\n"
      "exec 3>&-\n"
      "wait $pid\n"
      "echo \"status $?\"\n";
  RunResult r = Shell(dir, script);
  if (r.status == 77) GTEST_SKIP() << "no named pipes here: " << r.errors;
  EXPECT_EQ(r.console, "status 143\n") << r.errors;
  const std::string output = dir.Read("PIPE.ASM").value_or("<missing>");
  EXPECT_EQ(output.find('Z'), std::string::npos) << Last(output, 100);
  const std::string whole = NopOutput("PIPE.ASM", 20002, true);
  EXPECT_TRUE(IsPrefixOf(output, whole)) << Last(output, 100);
  // Every line read before the signal is there: at least the hundred the first star stands for.
  EXPECT_GE(output.size(), Header(false, "PIPE.ASM", "R6502", "0").size() + 100 * kNop.size());
}

// ---- Standard streams ----

// The image holds text that would answer the questions (65C02, ...): with standard input
// closed it must still be read as the image, and every question takes its default.
TEST(StandardStreamTest, ClosedStandardInputTakesEveryDefault) {
  if (UnderWrapper()) GTEST_SKIP() << "the checker would take the closed descriptors";
  TempDir dir;
  dir.Write("PROG.BIN", {'C', '\n'});
  RunResult r = Shell(dir, "quendorax PROG <&-");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.console, DefaultDialog() + TwoPassConsole("", 2, 1));
  EXPECT_EQ(dir.Read("PROG.ASM").value_or("<missing>"),
            Header(false, "PROG.ASM", "R6502", "0") + "\t.8\t16'43\r\n\tSL\tA\r\n" + kEmptySymbolList +
                Closing(false, 2, 1));
}

TEST(StandardStreamTest, StandardInputEndingInTheDialogLeavesTheDefaultsToTheRest) {
  struct Case {
    std::string input;
    std::string questions;  // the prompts written
    std::string procSet;
    std::string loc;
  };
  const std::vector<Case> cases{
      {"M\r\n", kSelect + kMulDiv + kStart + kOnePass + kDetect, "MELPS740", "0"},
      // The last line has no line end: it is still an answer.
      {"C\r\n16'1000", kSelect + kStart + kOnePass + kDetect, "R65C02", "1000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.input));
    TempDir dir;
    dir.Write("PROG.BIN", {0x62});  // a data byte for both variants (no MUL)
    RunResult r = Quendorax(dir, {"PROG"}, c.input);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.console, kBanner + "\r\n" + c.questions + kDisassembleAll + kHelp + TwoPassConsole("", 1, 1));
    EXPECT_EQ(dir.Read("PROG.ASM").value_or("<missing>"),
              Header(false, "PROG.ASM", c.procSet, c.loc) + "\t.8\t16'62\r\n" + kEmptySymbolList +
                  Closing(false, 1, 1));
  }
}

TEST(StandardStreamTest, UnreadableStandardInputEndsWithRuntimeError103) {
  TempDir dir;
  dir.Write("PROG.BIN", {0xEA});
  RunResult r = Shell(dir, "quendorax PROG <.");  // a folder opens, but cannot be read
  EXPECT_EQ(r.status, 103);
  EXPECT_EQ(r.console, kBanner + "\r\n" + kSelect + "Runtime error 103\r\n");
  const std::string output = dir.Read("PROG.ASM").value_or("<missing>");
  EXPECT_TRUE(IsPrefixOf(output, Header(false, "PROG.ASM", "R6502", "0"))) << output;
}

// 300 lines: the console is written during the first pass, long before the output is done.
TEST(StandardStreamTest, ClosedStandardOutputEndsWithRuntimeError102OnStandardError) {
  if (UnderWrapper()) GTEST_SKIP() << "the checker would take the closed descriptors";
  for (const std::string redirections : {">&-", "<&- >&-"}) {
    SCOPED_TRACE(redirections);
    TempDir dir;
    dir.Write("PROG.BIN", Repeat(0xEA, 300));
    RunResult r = Shell(dir, "quendorax PROG/C:0,0,N,N " + redirections);
    EXPECT_EQ(r.status, 102);
    EXPECT_EQ(r.errors, "Runtime error 102\r\n");
    EXPECT_TRUE(r.console.empty());
    // The console has no place in the output file, whatever descriptors were free.
    const std::string output = dir.Read("PROG.ASM").value_or("<missing>");
    EXPECT_TRUE(IsPrefixOf(output, NopOutput("PROG.ASM", 300, false))) << output.substr(0, 200);
    EXPECT_FALSE(LooksFinished(output));
  }
}

// The reader takes 20 bytes of the dialog and goes away; only then does the last answer come,
// so every later write meets a pipe without a reader.
TEST(StandardStreamTest, PipeClosedByItsReaderEndsWithRuntimeError102) {
  TempDir dir;
  dir.Write("PROG.BIN", Repeat(0xEA, 0x10000));
  ASSERT_EQ(::mkfifo((dir.Root() / "go").c_str(), 0600), 0);
  RunResult r = Shell(dir,
                      "(read -r _ <../go; echo) | quendorax PROG/C:0,0,N | { head -c 20 >/dev/null; exec <&-; echo >../go; }\n"
                      "exit ${PIPESTATUS[1]}");
  EXPECT_EQ(r.status, 102);
  EXPECT_EQ(r.errors, "Runtime error 102\r\n");
  const std::string output = dir.Read("PROG.ASM").value_or("<missing>");
  EXPECT_TRUE(IsPrefixOf(output, NopOutput("PROG.ASM", 0x10000, false))) << output.substr(0, 200);
  EXPECT_FALSE(LooksFinished(output));
}

// ---- Command lines ----

TEST(CommandLineExtremeTest, NamesOfExtremeLengthAreReportedWhole) {
  struct Case {
    std::string what;
    std::vector<std::string> args;
    std::string console;
    int status;
  };
  const std::string longName(100000, 'A');
  const std::string deepName = Times("X\\", 30000) + "PROG";  // thirty thousand folders
  const std::vector<Case> cases{
      {"long input name", {longName}, "\r\nFATAL: Cannot open " + longName + ".BIN\r\n", 4},
      {"deep input name", {deepName}, "\r\nFATAL: Cannot open " + deepName + ".BIN\r\n", 4},
      {"long output name", {"PROG", longName + "/O"}, "\r\nFATAL: Error to create " + longName + ".ASM\r\n", 5},
      {"deep output name", {"PROG", deepName + "/L"}, "\r\nFATAL: Error to create " + deepName + ".LST\r\n", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.Write("PROG.BIN", {0xEA});
    RunResult r = Quendorax(dir, c.args);
    EXPECT_TRUE(SameBytes(r.console, c.console));
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"PROG.BIN"});
  }
}

TEST(CommandLineExtremeTest, AnswerListOfExtremeLength) {
  struct Case {
    std::string what;
    std::string list;
    std::vector<std::string> entries;
    std::string answered;  // the prompts answered from the list, each with its echo
  };
  std::string many = "1,2,3,4,5,6,7,8,9";
  while (many.size() < 100000) many += ",N";
  many += ",Y";
  std::string rejected;
  for (const char* e : {"1", "2", "3", "4", "5", "6", "7", "8", "9", "Y"}) rejected += kSelect + e + "\r\n";
  const std::vector<Case> cases{
      // One entry of 100000 characters keeps its first 15.
      {"one long entry", std::string(100000, 'X'), {std::string(15, 'X')}, kSelect + std::string(15, 'X') + "\r\n"},
      // Entries beyond the tenth overwrite the tenth: the last one stays.
      {"many entries", many, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "Y"}, rejected},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.Write("PROG.BIN", {0xEA});
    RunResult r = Quendorax(dir, {"PROG/D", "/C:" + c.list});
    EXPECT_EQ(r.status, 0);
    // Every answer was rejected as a variant; the questions after the list read the console.
    EXPECT_EQ(r.console, EchoLines(c.entries) + kBanner + "\r\n" + c.answered + kSelect + kStart + kOnePass +
                             kDetect + kDisassembleAll + kHelp + TwoPassConsole("", 1, 1));
    EXPECT_EQ(dir.Read("PROG.ASM").value_or("<missing>"), NopOutput("PROG.ASM", 1, false));
  }
}

TEST(CommandLineExtremeTest, AnswerListsWithOddCharacters) {
  struct Case {
    std::string what;
    std::string list;
    std::vector<std::string> entries;
    std::string dialog;  // from the banner to the help lines
    std::string procSet;
  };
  const std::string afterVariant = kStart + kOnePass + kDetect + kDisassembleAll + kHelp;
  const std::string chosenC = kBanner + "\r\n" + kSelect + "C\r\n" + afterVariant;
  const std::vector<Case> cases{
      // A control character, a byte above 127, DEL and a TAB end the list.
      {"control character", "C,\x01N,Y", {"C"}, chosenC, "R65C02"},
      {"byte above 127", "C,\xE9,Y", {"C"}, chosenC, "R65C02"},
      {"DEL", "C,\x7FY", {"C"}, chosenC, "R65C02"},
      {"TAB", "C,\tY", {"C"}, chosenC, "R65C02"},
      // Quotes are ordinary characters of an entry; none of these is a variant.
      {"quotes", "\"C\",'0',\"", {"\"C\"", "'0'", "\""},
       kBanner + "\r\n" + kSelect + "\"C\"\r\n" + kSelect + "'0'\r\n" + kSelect + "\"\r\n" + kSelect + afterVariant,
       "R6502"},
      // Only empty entries: every question reads the console.
      {"commas only", std::string(40, ','), {}, DefaultDialog(), "R6502"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.Write("PROG.BIN", {0xEA});
    RunResult r = Quendorax(dir, {"PROG/D/C:" + c.list});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.console, EchoLines(c.entries) + c.dialog + TwoPassConsole("", 1, 1));
    EXPECT_EQ(dir.Read("PROG.ASM").value_or("<missing>"), Header(false, "PROG.ASM", c.procSet, "0") + kNop +
                                                               kEmptySymbolList + Closing(false, 1, 1));
  }
}

// ---- Small and truncated images ----

// The empty image and the single byte 4C, a jump whose address bytes are missing (read as 0):
// in each mode, as source and as listing.
TEST(SmallImageTest, EmptyAndOneByteImagesInEveryMode) {
  enum Mode { OnePass, All, Detect };
  struct Case {
    Bytes image;
    Mode mode;
    bool listing;
  };
  std::vector<Case> cases;
  for (const Bytes& image : {Bytes{}, Bytes{0x4C}}) {
    for (Mode mode : {OnePass, All, Detect}) {
      for (bool listing : {false, true}) cases.push_back({image, mode, listing});
    }
  }
  for (const Case& c : cases) {
    const bool empty = c.image.empty();
    SCOPED_TRACE(std::string(empty ? "empty" : "4C") + (c.mode == OnePass ? ", one pass" : c.mode == All ? ", all" : ", detect") +
                 (c.listing ? ", listing" : ""));
    TempDir dir;
    dir.Write("PROG.BIN", c.image);
    const std::string answers = c.mode == OnePass ? "0,0,Y" : c.mode == All ? "0,0,N,N" : "0,0,N,Y";
    const std::string title = c.listing ? "PROG.LST" : "PROG.ASM";
    RunResult r = Quendorax(dir, {c.listing ? "PROG/L" : "PROG", "/C:" + answers});
    EXPECT_EQ(r.status, 0);

    const long lines = empty ? 0 : 1;
    const long symbols = empty ? 1 : 2;  // the end address; the jump target 0 besides
    std::string console = CannedDialog("0", "0", c.mode == OnePass, c.mode == Detect);
    std::string output = Header(c.listing, title, "R6502", "0");
    const std::string indent = c.listing ? "\t\t\t" : "";
    const std::string columns = c.listing ? "0000\t4C\t\t" : "";
    if (c.mode == OnePass) {
      console += OnePassConsole("", lines);
      if (!empty) output += columns + "\tJUMP\t16^16'0\r\n";
    } else {
      if (c.mode == All) {
        console += TwoPassConsole("", lines, symbols);
      } else {
        // The jump to itself opens a subtree at 0 that its own flow end closes; the two areas join.
        console += "\r\n1st pass\r\n\r\n" + kLegend + (empty ? "E" + kMerge : "JsEbE" + kMerge + ".") + kAddData +
                   "\r\n2nd pass\r\n\r\nLines/Symbols: " + std::to_string(lines) + "/" + std::to_string(symbols) +
                   "\r\n";
      }
      if (!empty) output += indent + "A_0:\r\n" + columns + "\tJUMP\t16^A_0\r\n";
      output += kEmptySymbolList + Closing(c.listing, lines, symbols);
    }
    EXPECT_EQ(r.console, console);
    EXPECT_EQ(dir.Read(title).value_or("<missing>"), output);
  }
}

// Each line shows only the bytes present; the missing ones are decoded as 0 (one pass, listing).
TEST(SmallImageTest, ImageEndingInsideAnInstruction) {
  struct Case {
    std::string answers;  // variant (and MUL/DIV)
    std::string procSet;
    Bytes image;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases{
      {"0", "R6502", {0xAD, 0x34}, {"1000\tAD34\t\t\tMOVE\t16^16'34,A"}},
      {"0", "R6502", {0x4C, 0x34}, {"1000\t4C34\t\t\tJUMP\t16^16'34"}},
      {"0", "R6502", {0x20}, {"1000\t20\t\t\tCALL\t16^16'0"}},
      {"0", "R6502", {0x6C, 0x00}, {"1000\t6C00\t\t\tJUMP\t{16^16'0}"}},
      {"0", "R6502", {0xA9}, {"1000\tA9\t\t\tMOVE\t#16'0,A"}},
      // A missing displacement branches to the address after the bytes read.
      {"0", "R6502", {0xD0}, {"1000\tD0\t\t\tJUMP,NE\tR8^16'1001"}},
      {"0", "R6502", {0xEA, 0x8D, 0x34}, {"1000\tEA\t\t\tNOP", "1001\t8D34\t\t\tMOVE\tA,16^16'34"}},
      {"C", "R65C02", {0x0F, 0x12}, {"1000\t0F12\t\t\tTESTJUMP,BC\t8^16'12:#16'0,R8^16'1002"}},
      {"C", "R65C02", {0x0F}, {"1000\t0F\t\t\tTESTJUMP,BC\t8^16'0:#16'0,R8^16'1001"}},
      {"M,Y", "MELPS740", {0x22}, {"1000\t22\t\t\tCALL\tSP^16'FF00"}},
      {"M,Y", "MELPS740", {0xE2}, {"1000\tE2\t\t\tDIV\tA,{X}!+8^16'0.16,A,{S-}"}},
      {"M,Y", "MELPS740", {0x3C, 0x55}, {"1000\t3C55\t\t\tMOVE\t#16'55,8^16'0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines.back());
    TempDir dir;
    dir.Write("PROG.BIN", c.image);
    RunResult r = Quendorax(dir, {"PROG/L", "/C:" + c.answers + ",16'1000,Y"});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(EndsWith(r.console, kHelp + OnePassConsole("", static_cast<long>(c.lines.size())))) << r.console;
    std::string text;
    for (const std::string& line : c.lines) text += line + "\r\n";
    EXPECT_EQ(dir.Read("PROG.LST").value_or("<missing>"), Header(true, "PROG.LST", c.procSet, "1000") + text);
  }
}

// An image from 16'FFFF: one byte fills the address space; a second one is refused in two-pass
// mode and wraps to 16'0000 in one-pass mode.
TEST(SmallImageTest, ImageAtTheLastAddress) {
  {
    TempDir dir;
    dir.Write("PROG.BIN", {0xEA});
    RunResult r = Quendorax(dir, {"PROG/L", "/C:0,16'FFFF,N,Y"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.console, CannedDialog("0", "16'FFFF", false, true) + "\r\n1st pass\r\n\r\n" + kLegend + "E" + kMerge +
                             kAddData + "\r\n2nd pass\r\n\r\nLines/Symbols: 1/1\r\n");
    EXPECT_EQ(dir.Read("PROG.LST").value_or("<missing>"), Header(true, "PROG.LST", "R6502", "FFFF") +
                                                              "FFFF\tEA\t\t\tNOP\r\n" + kEmptySymbolList +
                                                              Closing(true, 1, 1));
  }
  {
    TempDir dir;
    dir.Write("PROG.BIN", {0xEA, 0xEA});
    RunResult r = Quendorax(dir, {"PROG/L", "/C:0,16'FFFF,N,N"});
    EXPECT_EQ(r.status, 8);
    EXPECT_EQ(r.console, CannedDialog("0", "16'FFFF", false) + "\r\nFATAL: Image exceeds address space\r\n");
    EXPECT_EQ(dir.Read("PROG.LST").value_or("<missing>"), Header(true, "PROG.LST", "R6502", "FFFF"));
  }
  {
    TempDir dir;
    dir.Write("PROG.BIN", {0xEA, 0xEA});
    RunResult r = Quendorax(dir, {"PROG/L", "/C:0,16'FFFF,Y"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.console, CannedDialog("0", "16'FFFF", true) + OnePassConsole("", 2));
    EXPECT_EQ(dir.Read("PROG.LST").value_or("<missing>"),
              Header(true, "PROG.LST", "R6502", "FFFF") + "FFFF\tEA\t\t\tNOP\r\n0000\tEA\t\t\tNOP\r\n");
  }
}

// ---- Adversarial images ----

// 64 KiB of JMP 16'3000 or JSR 16'3000: 21845 instructions and a last one that holds its opcode
// only, whose target is 0.
Bytes SameTargetImage(uint8_t opcode) {
  Bytes image;
  while (image.size() < 0x10000) image.insert(image.end(), {opcode, 0x00, 0x30});
  image.resize(0x10000);
  return image;
}

// The whole image decoded as code: every line is the same jump, with label lines at 0 and 16'3000.
std::string SameTargetAllCode(const std::string& mnemonic, long symbols) {
  std::string text = Header(false, "PROG.ASM", "R6502", "0") + "A_0:\r\n";
  const std::string line = "\t" + mnemonic + "\t16^A_3000\r\n";
  for (unsigned a = 0; a < 0xFFFF; a += 3) text += (a == 0x3000 ? "A_3000:\r\n" : "") + line;
  return text + "\t" + mnemonic + "\t16^A_0\r\n" + kEmptySymbolList + Closing(false, 21846, symbols);
}

TEST(AdversarialImageTest, EveryInstructionJumpsToTheSameAddress) {
  // Each JMP has its own jump node and flow end (the last one at 16'10000, which is also the
  // end address); the JSRs have jump nodes only.
  const long jumpSymbols = 2 * 21846;
  const long callSymbols = 21846 + 1;
  const std::string stars = Stars(21846);
  for (bool call : {false, true}) {
    SCOPED_TRACE(call ? "JSR" : "JMP");
    const std::string mnemonic = call ? "CALL" : "JUMP";
    const long symbols = call ? callSymbols : jumpSymbols;
    {
      TempDir dir;
      dir.Write("PROG.BIN", SameTargetImage(call ? 0x20 : 0x4C));
      RunResult r = Quendorax(dir, {"PROG/C:0,0,N,N"});
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(r.console, CannedDialog("0", "0", false) + TwoPassConsole(stars, 21846, symbols));
      EXPECT_TRUE(SameBytes(dir.Read("PROG.ASM").value_or(""), SameTargetAllCode(mnemonic, symbols)));
    }
    {
      TempDir dir;
      dir.Write("PROG.BIN", SameTargetImage(call ? 0x20 : 0x4C));
      RunResult r = Quendorax(dir, {"PROG/C:0,0,Y"});
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(r.console, CannedDialog("0", "0", true) + OnePassConsole(stars, 21846));
      EXPECT_TRUE(SameBytes(dir.Read("PROG.ASM").value_or(""),
                            Header(false, "PROG.ASM", "R6502", "0") +
                                Times("\t" + mnemonic + "\t16^16'3000\r\n", 21845) + "\t" + mnemonic +
                                "\t16^16'0\r\n"));
    }
  }
}

TEST(AdversarialImageTest, EveryInstructionJumpsToTheSameAddressWithDetection) {
  {
    // The JMP at 0 opens 16'3000, whose own JMP opens it once more; each subtree ends at the
    // flow end after the JMP, and the jump after it is rejected: nobody jumps there.
    TempDir dir;
    dir.Write("PROG.BIN", SameTargetImage(0x4C));
    RunResult r = Quendorax(dir, {"PROG/C:0,0,N,Y"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.console, CannedDialog("0", "0", false, true) + "\r\n1st pass\r\n" + Stars(21846) + "\r\n" + kLegend +
                             "JsJsEbEbE" + kMerge + "." + kAddData + "DD" + "\r\n2nd pass\r\n" + Stars(21847) +
                             "\r\nLines/Symbols: 21847/43692\r\n");
    // The data from 3 and from 16'3003 repeats 4C 00 30: "L", NUL, "0".
    const std::string first = "\t.ASCII\t\"L<16'0>\"\r\n";
    const std::string repeated = "\t.ASCII\t\"0L<16'0>\"\r\n";
    EXPECT_TRUE(SameBytes(dir.Read("PROG.ASM").value_or(""),
                          Header(false, "PROG.ASM", "R6502", "0") + "A_0:\r\n\tJUMP\t16^A_3000\r\n" + first +
                              Times(repeated, 4094) + "\t.ASCII\t\"0\"\r\n" + "A_3000:\r\n\tJUMP\t16^A_3000\r\n" +
                              first + Times(repeated, 17747) + "\t.ASCII\t\"0L\"\r\n" + kEmptySymbolList +
                              Closing(false, 21847, 43692)));
  }
  {
    // Every call returns to the next line, so the flow from 0 covers the whole image: no data,
    // and the output is that of the whole image decoded as code.
    TempDir dir;
    dir.Write("PROG.BIN", SameTargetImage(0x20));
    RunResult r = Quendorax(dir, {"PROG/C:0,0,N,Y"});
    EXPECT_EQ(r.status, 0);
    const std::string start = CannedDialog("0", "0", false, true) + "\r\n1st pass\r\n" + Stars(21846) + "\r\n" +
                              kLegend + "JsJs";
    EXPECT_TRUE(IsPrefixOf(start, r.console)) << r.console.substr(0, start.size() + 40);
    EXPECT_TRUE(EndsWith(r.console, kAddData + "\r\n2nd pass\r\n" + Stars(21846) +
                                        "\r\nLines/Symbols: 21846/21847\r\n"))
        << Last(r.console, 300);
    EXPECT_TRUE(SameBytes(dir.Read("PROG.ASM").value_or(""), SameTargetAllCode("CALL", 21847)));
  }
}

// 64 KiB of D0: every line is BNE back by 46 bytes, so every line is a jump target.
TEST(AdversarialImageTest, SameBranchOpcodeEverywhere) {
  std::string all = Header(false, "PROG.ASM", "R6502", "0");
  std::string onePass = all;
  for (unsigned a = 0; a < 0x10000; a += 2) {
    const std::string target = Hex((a + 2 + 0xFFD0) & 0xFFFF);
    all += "A_" + Hex(a) + ":\r\n\tJUMP,NE\tR8^A_" + target + "\r\n";
    onePass += "\tJUMP,NE\tR8^16'" + target + "\r\n";
  }
  all += kEmptySymbolList + Closing(false, 32768, 32769);
  {
    TempDir dir;
    dir.Write("PROG.BIN", Repeat(0xD0, 0x10000));
    RunResult r = Quendorax(dir, {"PROG/C:0,0,N,N"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.console, CannedDialog("0", "0", false) + TwoPassConsole(Stars(32768), 32768, 32769));
    EXPECT_TRUE(SameBytes(dir.Read("PROG.ASM").value_or(""), all));
  }
  {
    TempDir dir;
    dir.Write("PROG.BIN", Repeat(0xD0, 0x10000));
    RunResult r = Quendorax(dir, {"PROG/C:0,0,Y"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.console, CannedDialog("0", "0", true) + OnePassConsole(Stars(32768), 32768));
    EXPECT_TRUE(SameBytes(dir.Read("PROG.ASM").value_or(""), onePass));
  }
}

// Images whose every jump opens a new subtree inside the one before: the 61st ends the run
// after its "J", with only the header written.
TEST(AdversarialImageTest, EndlesslyNestedSubtreesEndWithAnalyzeStackOverflow) {
  struct Case {
    std::string what;
    Bytes image;
    long lines;  // of pass 1
  };
  Bytes chain;  // JMP to the next line, each directly after the flow end of the one before
  for (unsigned a = 3; a < 0x10000; a += 3) chain.insert(chain.end(), {0x4C, static_cast<uint8_t>(a), static_cast<uint8_t>(a >> 8)});
  chain.push_back(0x4C);
  Bytes nextLine;  // BEQ to the next line
  for (int i = 0; i < 0x8000; ++i) nextLine.insert(nextLine.end(), {0xF0, 0x00});
  const std::vector<Case> cases{
      {"chain of jumps", chain, 21846},
      {"branches to the next line", nextLine, 32768},
      {"64 KiB of one branch opcode", Repeat(0xD0, 0x10000), 32768},  // each 46 bytes back
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(c.image.size(), 0x10000u);
    TempDir dir;
    dir.Write("PROG.BIN", c.image);
    RunResult r = Quendorax(dir, {"PROG/C:0,0,N,Y"});
    EXPECT_EQ(r.status, 6);
    EXPECT_EQ(r.console, CannedDialog("0", "0", false, true) + "\r\n1st pass\r\n" + Stars(c.lines) + "\r\n" + kLegend +
                             Times("Js", 60) + "J\r\nFATAL: Analyze stack overflow\r\n");
    EXPECT_EQ(dir.Read("PROG.ASM").value_or("<missing>"), Header(false, "PROG.ASM", "R6502", "0"));
  }
}

// 9000 calls, each to an RTS followed by a JMP back to 0: every subtree meets a jump directly
// after its flow end, and rejects it after looking for a line that jumps there.
TEST(AdversarialImageTest, JumpsDirectlyAfterFlowEndsAreRejectedOneByOne) {
  const unsigned n = 9000;
  Bytes image;
  std::string calls;
  std::string units;
  for (unsigned i = 0; i < n; ++i) {
    const unsigned target = 3 * n + 4 * i;
    image.insert(image.end(), {0x20, static_cast<uint8_t>(target), static_cast<uint8_t>(target >> 8)});
    calls += "\tCALL\t16^A_" + Hex(target) + "\r\n";
    units += "A_" + Hex(target) + ":\r\n\tRET\r\n\t.ASCII\t\"L<16'0>\"\r\n\t.FILL.8\t16'1,16'0\r\n";
  }
  for (unsigned i = 0; i < n; ++i) image.insert(image.end(), {0x60, 0x4C, 0x00, 0x00});
  TempDir dir;
  dir.Write("PROG.BIN", image);
  RunResult r = Quendorax(dir, {"PROG/C:0,0,N,Y"});
  EXPECT_EQ(r.status, 0);
  // Pass 1: the calls, then RTS and JMP for each unit; pass 2: the calls, and per unit the RTS
  // and two data lines for the JMP's bytes. Symbols: 2n jumps and 2n flow ends.
  EXPECT_TRUE(SameBytes(r.console, CannedDialog("0", "0", false, true) + "\r\n1st pass\r\n" + Stars(3 * n) + "\r\n" +
                                       kLegend + Times("JsEb", n) + "E" + kMerge + "." + kAddData +
                                       std::string(n, 'D') + "\r\n2nd pass\r\n" + Stars(4 * n) +
                                       "\r\nLines/Symbols: 36000/36000\r\n"));
  EXPECT_TRUE(SameBytes(dir.Read("PROG.ASM").value_or(""), Header(false, "PROG.ASM", "R6502", "0") + "A_0:\r\n" +
                                                                calls + units + kEmptySymbolList +
                                                                Closing(false, 4 * n, 4 * n)));
}
}  // namespace
