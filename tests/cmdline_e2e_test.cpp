// End-to-end: the command line, the names of the input and output files, the /C: list as the
// /D switch echoes it, and the fatal errors of the command line and the files.
#include <gtest/gtest.h>

#include "e2e_support.h"

using namespace e2e;

namespace {
// The console of a run whose questions all read an empty standard input (every default).
std::string DefaultDialog() { return kBanner + "\r\n" + kSelect + kStart + kOnePass + kDetect + kDisassembleAll + kHelp; }

// The output of the one-byte image EA (NOP) at address 0 with every default answer.
std::string NopOutput(bool listing, const std::string& fileName) {
  // A listing line puts the address and the byte in front of the operation, while the plain source
  // keeps just a TAB and NOP. The header carries fileName as the program formed it, which can
  // differ in case from the name on disk.
  return Header(listing, fileName, "R6502", "0") + (listing ? "0000\tEA\t\t\tNOP\r\n" : "\tNOP\r\n") +
         kEmptySymbolList + Closing(listing, 1, 1);
}

// One row of the naming table. The image on disk is PROG.BIN in every row, so a row passes only if
// its arguments lead to that input name as well as to the expected output name.
struct NameCase {
  std::vector<std::string> args;
  std::string output;  // the file that appears next to PROG.BIN
  bool listing;
  bool echo;           // /D given
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of NameCase; without it a failing row would be shown as raw bytes instead of its arguments.
void PrintTo(const NameCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.args); }

class OutputNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(OutputNameTest, ReadsProgBinAndWritesTheFormedName) {
  const NameCase& c = GetParam();
  TempDir dir;
  dir.Write("PROG.BIN", {0xEA});
  RunResult r = Quendorax(dir, c.args);
  EXPECT_EQ(r.status, 0);
  // The /D echo comes before the banner. Its list is empty here because no row combines /D with
  // /C:.
  EXPECT_EQ(r.console, (c.echo ? EchoLines({}) : "") + DefaultDialog() + TwoPassConsole("", 1, 1));
  // The names are compared element by element, so the expectation is sorted as well: OUT.ASM
  // belongs before PROG.BIN, but PROG.LST after it.
  std::vector<std::string> expectedNames{"PROG.BIN", c.output};
  std::sort(expectedNames.begin(), expectedNames.end());
  EXPECT_EQ(dir.Names(), expectedNames);
  // An output that was not written turns into an ordinary text mismatch here.
  EXPECT_EQ(dir.Read(c.output).value_or("<missing>"), NopOutput(c.listing, c.output));
}

// The extension of the input is replaced (PROG.XYZ reads PROG.BIN), but an output name gets its
// extension added, so OUT.ASM/O becomes OUT.ASM.ASM. /L wins over /O in either order. PRN: stays
// as it is, and a second word that is only /L leaves an empty name, hence .LST.
INSTANTIATE_TEST_SUITE_P(
    CommandLineForms, OutputNameTest,
    ::testing::Values(NameCase{{"PROG"}, "PROG.ASM", false, false},
                      NameCase{{"prog"}, "PROG.ASM", false, false},
                      NameCase{{"PROG.BIN"}, "PROG.ASM", false, false},
                      NameCase{{"PROG.XYZ"}, "PROG.ASM", false, false},
                      NameCase{{"PROG/L"}, "PROG.LST", true, false},
                      NameCase{{"PROG/O"}, "PROG.ASM", false, false},
                      NameCase{{"PROG", "OUT/O"}, "OUT.ASM", false, false},
                      NameCase{{"PROG", "OUT/L"}, "OUT.LST", true, false},
                      NameCase{{"PROG", "OUT/D/L"}, "OUT.LST", true, true},
                      NameCase{{"PROG/L/O"}, "PROG.LST", true, false},
                      NameCase{{"PROG", "OUT/O/L"}, "OUT.LST", true, false},
                      NameCase{{"PROG", "OUT.ASM/O"}, "OUT.ASM.ASM", false, false},
                      NameCase{{"PROG", "PRN:/L"}, "PRN:", true, false},
                      NameCase{{"PROG", "/L"}, ".LST", true, false}));

// entries holds the leading answers the echo must show; a row leaves out the empty ones behind
// them.
struct EchoCase {
  std::vector<std::string> args;
  std::vector<std::string> entries;
};

void PrintTo(const EchoCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.args); }

class AnswerListEchoTest : public ::testing::TestWithParam<EchoCase> {};

TEST_P(AnswerListEchoTest, EchoesTheTenEntriesBeforeTheBanner) {
  TempDir dir;
  dir.Write("PROG.BIN", {0xEA});
  RunResult r = Quendorax(dir, GetParam().args);
  EXPECT_EQ(r.status, 0);
  // Only the text up to the banner is compared, so a row may use answers that would change the
  // dialog after it.
  const std::string expected = EchoLines(GetParam().entries) + kBanner + "\r\n";
  // substr stops at the end of a shorter console, so a run that ends early gives a mismatch and no
  // exception.
  EXPECT_EQ(r.console.substr(0, expected.size()), expected);
}

// Answers are echoed in upper case and cut to 15 characters: the 17 letters A to Q end at O. Two
// commas in a row keep an empty entry in its place. With twelve answers the first nine stay and
// the tenth place shows 12, because each answer past the tenth lands in that last place.
INSTANTIATE_TEST_SUITE_P(
    AnswerLists, AnswerListEchoTest,
    ::testing::Values(EchoCase{{"PROG/D"}, {}},
                      EchoCase{{"PROG/D/C:71,N,N,0,Y"}, {"71", "N", "N", "0", "Y"}},
                      EchoCase{{"PROG/D", "/c:y"}, {"Y"}},
                      EchoCase{{"PROG/D/C:1,2,3,4,5,6,7,8,9,10,11,12"},
                               {"1", "2", "3", "4", "5", "6", "7", "8", "9", "12"}},
                      EchoCase{{"PROG/D/C:71,,N"}, {"71", "", "N"}},
                      EchoCase{{"PROG/D/C:"}, {}},
                      EchoCase{{"PROG/D/C:ABCDEFGHIJKLMNOPQ"}, {"ABCDEFGHIJKLMNO"}},
                      // The list ends at the first blank: the second word is not an entry.
                      EchoCase{{"PROG/D/C:C,0", "N,N"}, {"C", "0"}}));

TEST(CommandLineFatalTest, NoArgumentsEndWithCommandLineEmpty) {
  TempDir dir;
  RunResult r = Quendorax(dir, {});
  // The whole console is compared, so this also demands that no banner or question comes before
  // the fatal error.
  EXPECT_EQ(r.console, "\r\nFATAL: Command line empty\r\n");
  EXPECT_EQ(r.status, 9);
  EXPECT_TRUE(dir.Names().empty());
}

// Each form must report the formed input name, PROG.BIN, and not the word typed: prog.xyz is
// raised to upper case and loses its extension first. The empty folder afterwards shows that a
// failed input leaves no output file behind.
TEST(CommandLineFatalTest, MissingInputNamesItAndCreatesNoOutput) {
  const std::vector<std::vector<std::string>> forms{{"PROG"}, {"prog.xyz"}, {"PROG/L"}, {"PROG", "OUT/O"}};
  for (const auto& args : forms) {
    SCOPED_TRACE(args[0]);
    TempDir dir;
    RunResult r = Quendorax(dir, args);
    EXPECT_EQ(r.console, "\r\nFATAL: Cannot open PROG.BIN\r\n");
    EXPECT_EQ(r.status, 4);
    EXPECT_TRUE(dir.Names().empty());
  }
}

// On Linux a folder can often be opened for reading and fails only at the first read, so the case
// needs its own test: it must end like a missing file, with status 4.
TEST(CommandLineFatalTest, InputThatIsAFolderCannotBeOpened) {
  TempDir dir;
  fs::create_directory(dir.Run() / "PROG.BIN");
  RunResult r = Quendorax(dir, {"PROG"});
  EXPECT_EQ(r.console, "\r\nFATAL: Cannot open PROG.BIN\r\n");
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"PROG.BIN"});
}

// The input exists here, so the run gets past status 4 and fails on the output. As the console
// holds nothing but the fatal error, the output has to be created before the banner and the
// questions.
TEST(CommandLineFatalTest, OutputThatCannotBeCreatedEndsWithFatal5) {
  struct Case {
    std::vector<std::string> args;
    std::string name;
    std::vector<std::string> before;  // folders made before the run
  };
  const std::vector<Case> cases{
      {{"PROG", "NOPE\\OUT/O"}, "NOPE\\OUT.ASM", {}},  // folder that does not exist
      {{"PROG"}, "PROG.ASM", {"PROG.ASM"}},            // a folder of that name
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.Write("PROG.BIN", {0xEA});
    for (const std::string& folder : c.before) fs::create_directory(dir.Run() / folder);
    // The folder that blocks the output must still be there afterwards, and nothing new may appear
    // beside it.
    std::vector<std::string> expectedNames{"PROG.BIN"};
    expectedNames.insert(expectedNames.end(), c.before.begin(), c.before.end());
    std::sort(expectedNames.begin(), expectedNames.end());
    RunResult r = Quendorax(dir, c.args);
    EXPECT_EQ(r.console, "\r\nFATAL: Error to create " + c.name + "\r\n");
    EXPECT_EQ(r.status, 5);
    EXPECT_EQ(dir.Names(), expectedNames);
  }
}

// A slash in a formed output name comes from switch text and is never a folder mark.
TEST(CommandLineFatalTest, OutputNameWithASlashIsNotCreatedAnywhere) {
  struct Case {
    // The input name varies because the lone argument /L leaves an empty name, which reads .BIN.
    std::string input;
    std::vector<std::string> args;
    std::string name;
  };
  const std::vector<Case> cases{
      {"PROG.BIN", {"PROG", "/C:0,0,N,N/L"}, "/C:0,0,N,N.LST"},
      {".BIN", {"/L"}, "/.LST"},
      // Only a one-letter switch is stepped over on the way back to the name.
      {"PROG.BIN", {"PROG", "OUT/C:0/L"}, "OUT/C:0.LST"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.Write(c.input, {0xEA});
    RunResult r = Quendorax(dir, c.args);
    EXPECT_EQ(r.console, "\r\nFATAL: Error to create " + c.name + "\r\n");
    EXPECT_EQ(r.status, 5);
    EXPECT_EQ(dir.Names(), std::vector<std::string>{c.input});
    // The run folder must remain the only entry of its parent, so nothing was created one level
    // up.
    EXPECT_EQ(dir.Names(dir.Root()), (std::vector<std::string>{"run"}));
    // This looks at the host path itself: a name that starts with a slash would land in the root
    // of the file system, the other one below the working directory of the test.
    EXPECT_FALSE(fs::exists(c.name));
  }
}

TEST(HostNameTest, LowerCaseImageIsFoundWhenNoUpperCaseOneExists) {
  TempDir dir;
  dir.Write("prog.bin", {0xEA});
  RunResult r = Quendorax(dir, {"prog"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.console, DefaultDialog() + TwoPassConsole("", 1, 1));
  // Upper case sorts before lower case in byte order, so PROG.ASM comes first. The output takes
  // the upper-case form even though the input was found in lower case.
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"PROG.ASM", "prog.bin"}));
  EXPECT_EQ(dir.Read("PROG.ASM").value_or("<missing>"), NopOutput(false, "PROG.ASM"));
}

// An output name that exists in another case is that file: it is overwritten, not doubled.
TEST(HostNameTest, OutputNameMatchesAnExistingFileInAnotherCase) {
  TempDir dir;
  dir.Write("PROG.BIN", {0xEA});
  dir.Write("prog.asm", {'o', 'l', 'd'});
  RunResult r = Quendorax(dir, {"PROG"});
  EXPECT_EQ(r.status, 0);
  // The file keeps its old spelling on disk, while its header below shows the formed name
  // PROG.ASM.
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"PROG.BIN", "prog.asm"}));
  EXPECT_EQ(dir.Read("prog.asm").value_or("<missing>"), NopOutput(false, "PROG.ASM"));
}

// Drive and folder marks are name characters; each folder is found in any case.
TEST(HostNameTest, DriveAndFolderPathIsOneName) {
  TempDir dir;
  // The drive is an ordinary folder called "a:" inside the run folder, so the host must allow a
  // colon in names.
  dir.Write("a:/work/prog.bin", {0xEA});
  RunResult r = Quendorax(dir, {"A:\\WORK\\PROG"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.console, DefaultDialog() + TwoPassConsole("", 1, 1));
  EXPECT_EQ(dir.Names(dir.Run() / "a:" / "work"), (std::vector<std::string>{"PROG.ASM", "prog.bin"}));
  EXPECT_EQ(TempDir::ReadAt(dir.Run() / "a:" / "work" / "PROG.ASM").value_or("<missing>"),
            NopOutput(false, "A:\\WORK\\PROG.ASM"));
}

TEST(HostNameTest, BackslashPathFromASiblingFolderReadsAndWritesThere) {
  TempDir dir;
  // The folder lies beside the run folder, so the two dots have to lead out of it; the run folder
  // itself must stay empty.
  TempDir::WriteAt(dir.Root() / "roms" / "basic.bin", {0xEA});
  RunResult r = Quendorax(dir, {"..\\roms\\basic/L"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.console, DefaultDialog() + TwoPassConsole("", 1, 1));
  EXPECT_TRUE(dir.Names().empty());
  EXPECT_EQ(dir.Names(dir.Root() / "roms"), (std::vector<std::string>{"BASIC.LST", "basic.bin"}));
  EXPECT_EQ(TempDir::ReadAt(dir.Root() / "roms" / "BASIC.LST").value_or("<missing>"),
            NopOutput(true, "..\\ROMS\\BASIC.LST"));
}

TEST(HostNameTest, LongPathIsNeitherCutInMessagesNorInTheTitle) {
  const std::string folder(90, 'X');
  // Three folders of 90 letters, three backslashes and PROG make 277 characters. The total passes
  // 255, while each single part stays below that usual limit for one file name.
  const std::string name = folder + "\\" + folder + "\\" + folder + "\\PROG";
  TempDir dir;
  const fs::path deep = dir.Run() / folder / folder / folder;
  fs::create_directories(deep);

  // The first run has the folders but no image, which puts the long name into the fatal message;
  // the second run adds the image and puts the name into the header.
  RunResult missing = Quendorax(dir, {name + "/L"});
  EXPECT_EQ(missing.console, "\r\nFATAL: Cannot open " + name + ".BIN\r\n");
  EXPECT_EQ(missing.status, 4);
  EXPECT_TRUE(dir.Names(deep).empty());

  TempDir::WriteAt(deep / "PROG.BIN", {0xEA});
  RunResult r = Quendorax(dir, {name + "/L"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.console, DefaultDialog() + TwoPassConsole("", 1, 1));
  EXPECT_EQ(dir.Names(deep), (std::vector<std::string>{"PROG.BIN", "PROG.LST"}));
  EXPECT_EQ(TempDir::ReadAt(deep / "PROG.LST").value_or("<missing>"), NopOutput(true, name + ".LST"));
}
}  // namespace
