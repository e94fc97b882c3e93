// End-to-end: the quendorax-asm program, its files, messages and exit statuses.
#include "e2e_support.h"

namespace {
using namespace e2e;

// Runs the program through the shell inside dir.Run(), with standard input empty. Both output
// streams go to files under dir.Root(), which are deleted once RunCommand has returned, so they
// cannot collide with a later call.
RunResult Asm(const TempDir& dir, const std::vector<std::string>& args) {
  const fs::path out = dir.Root() / "stdout.txt";
  const fs::path err = dir.Root() / "stderr.txt";
  // The && keeps the program from running in the wrong directory if cd fails, and exec replaces
  // the shell, so the exit status is the program's own.
  std::string command = "cd " + ShellQuote(dir.Run().string()) + " && exec " + ShellQuote(QUENDORAX_ASM_BIN);
  for (const std::string& arg : args) command += " " + ShellQuote(arg);
  command += " </dev/null >" + ShellQuote(out.string()) + " 2>" + ShellQuote(err.string());
  RunResult r = RunCommand(command, out, err);
  std::error_code ec;
  fs::remove(out, ec);
  fs::remove(err, ec);
  return r;
}

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Assembles to four bytes: NOP is EA at 16'E000, and JUMP is 4C followed by its target with the
// low byte first, 00 E0. The last byte is thus at 16'E003.
const std::string kSource =
    "\t.PROCSET R6502\r\n\t.LOC\t16'E000\r\nA_E000:\r\n\tNOP\r\n\tJUMP\t16^A_E000\r\n\t.END\r\nLines/Symbols: 2/2\r\n";

TEST(AsmProgramTest, WritesTheImageBesideTheSourceAndSaysWhereItLoads) {
  TempDir dir;
  dir.Write("PROG.ASM", Text(kSource));
  dir.Write("PROG.BIN", {1, 2, 3});
  const RunResult r = Asm(dir, {"PROG.ASM"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.console, "PROG.IMG: 16'E000 to 16'E003, 4 bytes\n");
  EXPECT_EQ(r.errors, "");
  // The length is given because the image holds a zero byte, where a string built from the bare
  // literal would end.
  EXPECT_EQ(dir.Read("PROG.IMG"), std::string("\xEA\x4C\x00\xE0", 4));
  EXPECT_EQ(dir.Read("PROG.BIN"), std::string("\x01\x02\x03", 3));  // the image it came from is untouched
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"PROG.ASM", "PROG.BIN", "PROG.IMG"}));
}

TEST(AsmProgramTest, OutputNamedWithO) {
  TempDir dir;
  dir.Write("sub/PROG.LST", Text(kSource));
  const RunResult r = Asm(dir, {"sub/PROG.LST", "-o", "rom.bin"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.console, "rom.bin: 16'E000 to 16'E003, 4 bytes\n");
  EXPECT_EQ(dir.Read("rom.bin"), std::string("\xEA\x4C\x00\xE0", 4));
  // The default name would have put the image beside the source, in sub; -o is taken from the
  // working directory instead.
  EXPECT_FALSE(dir.Read("sub/PROG.IMG").has_value());
}

TEST(AsmProgramTest, FaultsNameFileAndLineAndLeaveNoImage) {
  TempDir dir;
  dir.Write("BAD.ASM", Text("\t.LOC\t16'100\r\n\tNOP\r\n\tMOVE\t#16'1FF,A\r\n\tFROB\r\n"));
  dir.Write("BAD.IMG", Text("old"));
  const RunResult r = Asm(dir, {"BAD.ASM"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.console, "");
  EXPECT_EQ(r.errors,
            "BAD.ASM:3: the value 16'1FF does not fit in a byte\n"
            "BAD.ASM:4: unknown operation FROB\n"
            "quendorax-asm: 2 faults, no image written\n");
  EXPECT_EQ(dir.Read("BAD.IMG"), "old");
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"BAD.ASM", "BAD.IMG"}));
}

TEST(AsmProgramTest, CommandLineAndFileProblems) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string errors;  // the start of standard error
  };
  // X.IMG holds a good source, so only the clash with its own default image name can stop it.
  const Case cases[] = {
      {{}, 2, "usage: quendorax-asm SOURCE [-o IMAGE]\n"},
      {{"A.ASM", "B.ASM"}, 2, "usage:"},
      {{"A.ASM", "-o"}, 2, "usage:"},
      {{"MISSING.ASM"}, 2, "quendorax-asm: cannot read MISSING.ASM\n"},
      {{"X.IMG"}, 2, "quendorax-asm: the image X.IMG would overwrite the source; name another with -o\n"},
      {{"PROG.ASM", "-o", "PROG.ASM"}, 2, "quendorax-asm: the image PROG.ASM would overwrite the source"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    dir.Write("PROG.ASM", Text(kSource));
    dir.Write("X.IMG", Text(kSource));
    const RunResult r = Asm(dir, c.args);
    EXPECT_EQ(r.status, c.status) << c.errors;
    // substr stops at the end of a shorter output, so missing text shows as a mismatch and does
    // not throw.
    EXPECT_EQ(r.errors.substr(0, c.errors.size()), c.errors);
    EXPECT_EQ(dir.Read("PROG.ASM"), kSource);
  }
  TempDir dir;
  const RunResult help = Asm(dir, {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.console.substr(0, 39), "usage: quendorax-asm SOURCE [-o IMAGE]\n");
  const RunResult version = Asm(dir, {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.console, "quendorax-asm 1.0\n");
}

// The disassembler's source of an image assembles back into the image, through both programs.
TEST(AsmProgramTest, RoundTripThroughBothPrograms) {
  TempDir dir;
  // Fourteen bytes of code from 16'C000, then the text at 16'C00E that BD 0E C0 reads. Both
  // branches stay inside: F0 06 goes on to 16'C00D, and D0 F5 goes back 11 from there to 16'C002.
  const Bytes image = {0xA2, 0x00, 0xBD, 0x0E, 0xC0, 0xF0, 0x06, 0x20, 0xD2, 0xFF, 0xE8, 0xD0,
                       0xF5, 0x60, 'H',  'I',  0x0D, 0x00};
  dir.Write("HI.BIN", image);
  // An ASSERT, since HI.ASM, the input of the next step, comes from this run.
  ASSERT_EQ(Quendorax(dir, {"HI/C:0,16'C000,N,Y"}).status, 0);
  const RunResult r = Asm(dir, {"HI.ASM"});
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(r.console, "HI.IMG: 16'C000 to 16'C011, 18 bytes\n");
  EXPECT_EQ(dir.Read("HI.IMG"), std::string(image.begin(), image.end()));
}
}  // namespace
