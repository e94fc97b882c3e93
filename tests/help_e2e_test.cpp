// End-to-end: --help, -h, /? and --version as the whole command line, the unchanged runs of
// every other command line, the examples of the usage text and the manual page run in a shell,
// and the manual page's rendering and installation.
#include <map>
#include <sstream>

#include "e2e_support.h"

namespace e2e {
namespace {

const fs::path kSourceDir = fs::path(__FILE__).parent_path().parent_path();
const fs::path kManPage = kSourceDir / "man" / "quendorax.1";
const fs::path kAsmManPage = kSourceDir / "man" / "quendorax-asm.1";

// A prompt without its closing blank, as a usage text quotes it.
std::string Prompt(const std::string& prompt) { return prompt.substr(0, prompt.find_last_not_of(' ') + 1); }

// The lines of a text with CR LF line ends; fails the test on a line end without CR.
std::vector<std::string> CrlfLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t from = 0;
  while (from < text.size()) {
    const size_t end = text.find('\n', from);
    if (end == std::string::npos) {
      ADD_FAILURE() << "text does not end with a line end: " << text.substr(from);
      break;
    }
    EXPECT_TRUE(end > from && text[end - 1] == '\r') << "line without CR: " << text.substr(from, end - from);
    lines.push_back(text.substr(from, end > from ? end - from - 1 : 0));
    from = end + 1;
  }
  return lines;
}

// The example commands of a text: below the line that starts with `heading` and before the next
// heading (a line that is not indented), the indented lines that start with "quendorax ", up to
// the blanks that separate a comment.
std::vector<std::string> ExampleCommands(const std::vector<std::string>& lines, const std::string& heading) {
  std::vector<std::string> commands;
  bool inside = false;
  for (const std::string& line : lines) {
    const size_t at = line.find_first_not_of(' ');
    if (line.rfind(heading, 0) == 0) {
      inside = true;
      continue;
    }
    if (!inside || at == std::string::npos) continue;
    if (at == 0) {
      if (commands.empty()) continue;  // the heading's own next line
      break;
    }
    if (line.compare(at, 10, "quendorax ") != 0) continue;
    const size_t comment = line.find("  ", at);
    commands.push_back(line.substr(at, comment == std::string::npos ? std::string::npos : comment - at));
  }
  return commands;
}

// The manual page rendered as plain text; the test fails when groff is missing or warns.
std::string RenderManPage(const TempDir& dir, const fs::path& manPage = kManPage) {
  const RunResult found = Shell(dir, "command -v groff");
  if (found.status != 0) {
    ADD_FAILURE() << "groff is needed to check the manual page (Debian: apt-get install groff-base)";
    return "";
  }
  const RunResult page = Shell(dir, "groff -man -Tutf8 -ww -P-cbou " + ShellQuote(manPage.string()));
  EXPECT_EQ(page.status, 0);
  EXPECT_EQ(page.errors, "") << "groff warns about the manual page";
  return page.console;
}

const std::vector<std::string> kHelpWords = {"--help", "-h", "/?"};

TEST(HelpE2e, HelpTextAnswersEachOfItsWordsAndNamesEverySwitchAndQuestion) {
  TempDir dir;
  const RunResult help = Quendorax(dir, {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.errors, "");
  for (const std::string& word : kHelpWords) {
    const RunResult same = Quendorax(dir, {word});
    EXPECT_EQ(same.status, 0) << word;
    EXPECT_TRUE(SameBytes(same.console, help.console)) << word;
  }
  EXPECT_TRUE(dir.Names().empty()) << "a request creates no file";

  const std::vector<std::string> lines = CrlfLines(help.console);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0].rfind("Usage: quendorax NAME ", 0), 0u) << lines[0];
  for (const std::string& line : lines) EXPECT_LE(line.size(), 79u) << line;

  // Every switch starts a line of its own in the list of switches, each question in order.
  const std::string& text = help.console;
  for (const char* sw : {"/L ", "/O ", "/D ", "/C:", "/E:", "/V "}) {
    EXPECT_NE(text.find(std::string("\r\n  ") + sw), std::string::npos) << sw;
  }
  size_t last = 0;
  for (const std::string& prompt : {kSelect, kMulDiv, kStart, kOnePass, kDetect}) {
    const size_t at = text.find(Prompt(prompt));
    ASSERT_NE(at, std::string::npos) << prompt;
    EXPECT_GT(at, last) << "out of order: " << prompt;
    last = at;
  }
  for (const char* item : {"NAME.BIN", "NAME.ASM", "NAME.LST", "standard output", "--version"}) {
    EXPECT_NE(text.find(item), std::string::npos) << item;
  }
}

TEST(HelpE2e, VersionTextIsNameVersionAndBanner) {
  TempDir dir;
  const RunResult version = Quendorax(dir, {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.errors, "");
  EXPECT_TRUE(SameBytes(version.console, Crlf({"quendorax 1.0", kBanner})));

  // The banner line is the one the dialog prints.
  dir.Write("A.BIN", {0x60});
  const RunResult run = Quendorax(dir, {"A", "/C:0,0,Y"});
  EXPECT_EQ(run.console.substr(0, run.console.find('\r')), kBanner);
}

// Only the request alone is answered: any other command line is the run it always was.
TEST(HelpE2e, OtherCommandLinesRunAsBefore) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string console;
  };
  const auto cannotOpen = [](const std::string& name) { return "\r\nFATAL: Cannot open " + name + ".BIN\r\n"; };
  const std::vector<Case> cases = {
      {{}, 9, "\r\nFATAL: Command line empty\r\n"},
      {{""}, 4, cannotOpen("")},
      {{"--HELP"}, 4, cannotOpen("--HELP")},
      {{"-H"}, 4, cannotOpen("-H")},
      {{"--Version"}, 4, cannotOpen("--VERSION")},
      {{"--help", "/D"}, 4, cannotOpen("--HELP")},
      {{"--version", "--help"}, 4, cannotOpen("--VERSION")},
      {{"ROM", "--help"}, 4, cannotOpen("ROM")},
      {{"/?", "/?"}, 4, cannotOpen("")},
      {{"--help "}, 4, cannotOpen("--HELP")},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const RunResult result = Quendorax(dir, c.args);
    std::string shown;
    for (const std::string& arg : c.args) shown += "[" + arg + "]";
    EXPECT_EQ(result.status, c.status) << shown;
    EXPECT_TRUE(SameBytes(result.console, c.console)) << shown;
    EXPECT_TRUE(dir.Names().empty()) << shown;
  }

  // An image named like a request is still disassembled by a longer command line.
  TempDir dir;
  dir.Write("--help.bin", {0xEA, 0x60});
  const RunResult run = Quendorax(dir, {"--help", "/C:0,16'C000,Y"});
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(SameBytes(run.console, CannedDialog("0", "16'C000", true) + OnePassConsole("", 2)));
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"--HELP.ASM", "--help.bin"}));
}

TEST(HelpE2e, FailedWriteOfTheHelpIsAConsoleError) {
  if (UnderWrapper()) GTEST_SKIP() << "the checker would take the closed descriptors";
  TempDir dir;
  const RunResult closed = Shell(dir, "quendorax --help >&-");
  EXPECT_EQ(closed.status, 102);
  EXPECT_EQ(closed.errors, "Runtime error 102\r\n");
}

// What each example of the usage text and the manual page must do when a shell runs it as
// written: the output file it names, with the start address the example gives.
struct Example {
  std::string output;  // relative to the working folder
  std::string loc;     // hex digits of the header's .LOC
  std::string echoedStart;
};

const std::map<std::string, Example> kExamples = {
    {"quendorax ROM /C:0,57344,N,Y", {"ROM.ASM", "E000", "57344"}},
    {"quendorax ROM/L \"/C:C,16'C000,N,N\"", {"ROM.LST", "C000", "16'C000"}},
    {"quendorax FIRM LISTING/L /C:M,Y,0,Y", {"LISTING.LST", "0", "0"}},
    {"quendorax ROM /E:0xC000 /V /C:0,49152,N,Y", {"ROM.ASM", "C000", "49152"}},
    {"quendorax '..\\roms\\basic/L' /C:0,16\\'C000,N,Y", {"../roms/BASIC.LST", "C000", "16'C000"}},
};

void RunExamples(const std::vector<std::string>& commands, const std::string& source) {
  for (const std::string& command : commands) {
    const auto example = kExamples.find(command);
    if (example == kExamples.end()) {
      ADD_FAILURE() << source << " shows an example this test does not know: " << command;
      continue;
    }
    TempDir dir;
    const Bytes image = {0xA9, 0x00, 0x60};  // load A with 0, return
    for (const char* name : {"ROM.BIN", "FIRM.BIN"}) dir.Write(name, image);
    TempDir::WriteAt(dir.Root() / "roms" / "basic.bin", image);
    const RunResult result = Shell(dir, command);
    EXPECT_EQ(result.status, 0) << source << ": " << command << "\n" << result.console << result.errors;
    EXPECT_NE(result.console.find(kStart + example->second.echoedStart + "\r\n"), std::string::npos)
        << source << ": " << command;
    const std::optional<std::string> output = TempDir::ReadAt(dir.Run() / example->second.output);
    ASSERT_TRUE(output.has_value()) << source << ": " << command << " wrote no " << example->second.output;
    EXPECT_NE(output->find("\t.LOC\t16'" + example->second.loc + "\r\n"), std::string::npos)
        << source << ": " << command;
  }
}

TEST(HelpE2e, UsageExamplesRunInAShellAsWritten) {
  TempDir dir;
  const std::vector<std::string> commands = ExampleCommands(CrlfLines(Quendorax(dir, {"--help"}).console), "Examples");
  EXPECT_EQ(commands.size(), 4u);
  RunExamples(commands, "usage text");
}

TEST(HelpE2e, ManualPageRendersWithoutWarningsAndItsExamplesRun) {
  TempDir dir;
  const std::string page = RenderManPage(dir);
  ASSERT_FALSE(page.empty());
  for (const char* section :
       {"NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "THE DIALOG", "FILES", "EXIT STATUS", "EXAMPLES", "NOTATION"}) {
    EXPECT_NE(page.find(std::string("\n") + section + "\n"), std::string::npos) << section;
  }
  // The notation's apostrophes, carets and the options' hyphens stay the plain characters that
  // the program and a shell take.
  for (const char* text : {"16'C000", "8^", "16^V_300", "--help", "--version", "/C:a,b,..."}) {
    EXPECT_NE(page.find(text), std::string::npos) << text;
  }
  for (const std::string& prompt : {kSelect, kMulDiv, kStart, kOnePass, kDetect}) {
    EXPECT_NE(page.find(Prompt(prompt)), std::string::npos) << prompt;
  }
  std::istringstream in(page);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  const std::vector<std::string> commands = ExampleCommands(lines, "EXAMPLES");
  EXPECT_EQ(commands.size(), 5u);
  RunExamples(commands, "manual page");
}

TEST(HelpE2e, AssemblerManualPageRendersWithoutWarnings) {
  TempDir dir;
  const std::string page = RenderManPage(dir, kAsmManPage);
  ASSERT_FALSE(page.empty());
  for (const char* section :
       {"NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "NOTATION", "ROUND TRIPS", "EXIT STATUS", "EXAMPLES"}) {
    EXPECT_NE(page.find(std::string("\n") + section + "\n"), std::string::npos) << section;
  }
  for (const char* text : {"16'E000", "8^", "R8^A_1000", "-o IMAGE", "--version", ".FILL.8"}) {
    EXPECT_NE(page.find(text), std::string::npos) << text;
  }
}

TEST(HelpE2e, InstallPutsTheManualPageInSection1) {
  TempDir dir;
  const fs::path buildDir = fs::path(QUENDORAX_BIN).parent_path();
  const RunResult install = Shell(dir, "cmake --install " + ShellQuote(buildDir.string()) + " --prefix " +
                                           ShellQuote((dir.Root() / "prefix").string()));
  ASSERT_EQ(install.status, 0) << install.console << install.errors;
  const std::optional<std::string> installed = TempDir::ReadAt(dir.Root() / "prefix/share/man/man1/quendorax.1");
  ASSERT_TRUE(installed.has_value());
  EXPECT_EQ(installed, TempDir::ReadAt(kManPage));
  EXPECT_TRUE(fs::is_regular_file(dir.Root() / "prefix/bin/quendorax"));
  EXPECT_EQ(TempDir::ReadAt(dir.Root() / "prefix/share/man/man1/quendorax-asm.1"), TempDir::ReadAt(kAsmManPage));
  EXPECT_TRUE(fs::is_regular_file(dir.Root() / "prefix/bin/quendorax-asm"));
}

}  // namespace
}  // namespace e2e
