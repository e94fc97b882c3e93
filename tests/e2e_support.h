// End-to-end fixtures: the built program run in a fresh temporary folder, with its console,
// exit status and files captured as bytes; plus the fixed texts of the dialog and the output.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace e2e {
namespace fs = std::filesystem;

using Bytes = std::vector<uint8_t>;

// A temporary root holding the working folder "run" (the program's current folder) and the
// captured streams, which lie outside "run" so that they never show up among its files.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "quendorax-e2e-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
    fs::create_directory(root_ / "run");
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const fs::path& Root() const { return root_; }
  fs::path Run() const { return root_ / "run"; }

  // Writes a file below the working folder (parent folders are made as needed).
  void Write(const std::string& name, const Bytes& bytes) const { WriteAt(Run() / name, bytes); }

  static void WriteAt(const fs::path& path, const Bytes& bytes) {
    if (path.has_parent_path()) fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
  }

  // The bytes of a file below the working folder, or nothing when it does not exist.
  std::optional<std::string> Read(const std::string& name) const { return ReadAt(Run() / name); }

  static std::optional<std::string> ReadAt(const fs::path& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // Sorted names of the entries of a folder (the working folder by default).
  std::vector<std::string> Names(const fs::path& folder = {}) const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder.empty() ? Run() : folder)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  fs::path root_;
};

struct RunResult {
  std::string console;  // standard output, byte for byte
  std::string errors;   // standard error
  int status = -1;      // exit status; 128 + signal when killed
};

inline std::string ShellQuote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

// Runs a shell command whose standard output and error go to the files `out` and `err`.
inline RunResult RunCommand(const std::string& command, const fs::path& out, const fs::path& err) {
  const int raw = std::system(command.c_str());
  RunResult result;
  if (raw != -1 && WIFEXITED(raw)) {
    result.status = WEXITSTATUS(raw);
  } else if (raw != -1 && WIFSIGNALED(raw)) {
    result.status = 128 + WTERMSIG(raw);
  }
  result.console = TempDir::ReadAt(out).value_or("");
  result.errors = TempDir::ReadAt(err).value_or("");
  return result;
}

// The ten lines that /D prints for the answer entries.
inline std::string EchoLines(const std::vector<std::string>& entries) {
  std::string text;
  for (int n = 1; n <= 10; ++n) {
    const std::string entry = n <= static_cast<int>(entries.size()) ? entries[n - 1] : "";
    text += (n < 10 ? " " : "") + std::to_string(n) + ": " + entry + "\r\n";
  }
  return text;
}

// Runs the program in `cwd` with the arguments and `input` as standard input; standard output
// is captured, or goes to `consoleTarget` when one is given (then `console` stays empty).
inline RunResult QuendoraxIn(const TempDir& dir, const fs::path& cwd, const std::vector<std::string>& args,
                             const std::string& input = "", const std::string& consoleTarget = "") {
  const fs::path in = dir.Root() / "stdin.txt";
  const fs::path out = dir.Root() / "stdout.bin";
  const fs::path err = dir.Root() / "stderr.txt";
  TempDir::WriteAt(in, Bytes(input.begin(), input.end()));
  // QUENDORAX_WRAPPER runs the program under a checker such as valgrind.
  const char* wrapper = std::getenv("QUENDORAX_WRAPPER");
  std::string command = "cd " + ShellQuote(cwd.string()) + " && exec " + (wrapper != nullptr ? std::string(wrapper) + " " : "") +
                        ShellQuote(QUENDORAX_BIN);
  for (const std::string& arg : args) command += " " + ShellQuote(arg);
  command += " <" + ShellQuote(in.string()) + " >" + ShellQuote(consoleTarget.empty() ? out.string() : consoleTarget) +
             " 2>" + ShellQuote(err.string());
  RunResult result = RunCommand(command, out, err);
  std::error_code ec;
  fs::remove(in, ec);
  fs::remove(out, ec);
  fs::remove(err, ec);
  return result;
}

// Runs the program in the working folder of `dir`.
inline RunResult Quendorax(const TempDir& dir, const std::vector<std::string>& args, const std::string& input = "") {
  return QuendoraxIn(dir, dir.Run(), args, input);
}

// A checker run around the program (QUENDORAX_WRAPPER) opens its own files on the descriptors
// that a test closes, so such tests run on the program alone.
inline bool UnderWrapper() { return std::getenv("QUENDORAX_WRAPPER") != nullptr; }

// Runs a bash command line in the working folder of `dir` with `input` as its standard input;
// its standard output and standard error are captured and the status is the command line's.
// In it the command `quendorax` runs the program (under QUENDORAX_WRAPPER when that is set),
// also in child bash shells, so that pipelines, limits and redirections can surround it.
inline RunResult Shell(const TempDir& dir, const std::string& commandLine, const std::string& input = "") {
  const fs::path script = dir.Root() / "command.sh";
  const fs::path in = dir.Root() / "stdin.txt";
  const fs::path out = dir.Root() / "stdout.bin";
  const fs::path err = dir.Root() / "stderr.txt";
  const char* wrapper = std::getenv("QUENDORAX_WRAPPER");
  const std::string text = "quendorax() { " + (wrapper != nullptr ? std::string(wrapper) + " " : "") +
                           ShellQuote(QUENDORAX_BIN) + " \"$@\"; }\nexport -f quendorax\ncd " +
                           ShellQuote(dir.Run().string()) + " || exit 126\n" + commandLine + "\n";
  TempDir::WriteAt(script, Bytes(text.begin(), text.end()));
  TempDir::WriteAt(in, Bytes(input.begin(), input.end()));
  const std::string command = "bash " + ShellQuote(script.string()) + " <" + ShellQuote(in.string()) + " >" +
                              ShellQuote(out.string()) + " 2>" + ShellQuote(err.string());
  RunResult result = RunCommand(command, out, err);
  std::error_code ec;
  for (const fs::path& path : {script, in, out, err}) fs::remove(path, ec);
  return result;
}

// ---- Images ----

inline Bytes Repeat(uint8_t byte, size_t count) { return Bytes(count, byte); }

inline Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// ---- Texts ----

// Each line followed by CR LF.
inline std::string Crlf(std::initializer_list<std::string> lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

inline std::string Times(const std::string& text, size_t count) {
  std::string all;
  for (size_t i = 0; i < count; ++i) all += text;
  return all;
}

inline bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The last `count` bytes (all of a shorter text), for comparing the end of large outputs.
inline std::string Last(const std::string& text, size_t count) {
  return text.size() <= count ? text : text.substr(text.size() - count);
}

// Byte-for-byte comparison that reports the first difference instead of printing large texts.
inline ::testing::AssertionResult SameBytes(const std::string& actual, const std::string& expected) {
  if (actual == expected) return ::testing::AssertionSuccess();
  size_t at = 0;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
  const size_t from = at < 40 ? 0 : at - 40;
  return ::testing::AssertionFailure() << "sizes " << actual.size() << " and " << expected.size()
                                       << ", first difference at byte " << at << "\n  actual:   "
                                       << ::testing::PrintToString(actual.substr(from, 120)) << "\n  expected: "
                                       << ::testing::PrintToString(expected.substr(from, 120));
}

inline const std::string kBanner = "QUENDORAX   1.0   3-II-1994";
inline const std::string kSelect = "Select (0=6502 C=65C02 M=MELPS740 S=65SC02): ";
inline const std::string kMulDiv = "Does the CPU support the instructions MUL and DIV (Y/N): ";
inline const std::string kStart = "Start address (decimal or 16'hexadecimal, 0=return): ";
inline const std::string kOnePass = "Disassemble as debugger in one pass ? (Y/N=return) ";
inline const std::string kDetect = "Detect program and data areas ? (Y/N=return) ";
inline const std::string kDisassembleAll = "Disassemble all.\r\n";
inline const std::string kDetectChosen = "Program area must be in the beginning.\r\n";
inline const std::string kOnePassChosen = "Disassemble in one pass. No symbol list. No addresses.\r\n";
inline const std::string kHelp = Crlf({
    "Command line options:",
    "  /C:71,N,N,0,Y - command line entries: 71, N, N, 0, Y",
    "  name/L        - generate listing file name.LST (else name.ASM)",
    "  name/O        - other output file name.ASM",
});
inline const std::string kLegend =
    "\r\nFind Program areas: b(ack) E(nd) J(ump or call) s(ubtree) T(runcated)\r\n";

// The console of the dialog when every answer comes from /C: (each echoed after its prompt):
// variant, start address, one-pass answer, and in two-pass mode the detection answer.
inline std::string CannedDialog(const std::string& variant, const std::string& start, bool onePass,
                                bool detect = false) {
  std::string text = kBanner + "\r\n" + kSelect + variant + "\r\n" + kStart + start + "\r\n";
  if (onePass) return text + kOnePass + "Y\r\n" + kOnePassChosen + kHelp;
  text += kOnePass + "N\r\n" + kDetect + (detect ? "Y" : "N") + "\r\n";
  return text + (detect ? kDetectChosen : kDisassembleAll) + kHelp;
}

// The header of the output file; `loc` is the start address as written after 16'.
inline std::string Header(bool listing, const std::string& fileName, const std::string& procSet,
                          const std::string& loc) {
  const std::string indent = listing ? "\t\t\t" : "";
  return Crlf({
      indent + "; " + kBanner,
      "",
      indent + "\t.TITLE\t" + fileName,
      indent + "\t.PROC\tR6502",
      indent + "\t.PROCSET " + procSet,
      indent + "\t.BASE\t10'10",
      "",
      indent + "\t.LOC\t16'" + loc,
      "",
  });
}

// A symbol list with no used symbol: the empty lines of the four equate lists, the two before
// the data definitions and the one before the outside labels.
inline const std::string kEmptySymbolList = Times("\r\n", 7);

// The closing lines of a two-pass output.
inline std::string Closing(bool listing, long lines, long symbols) {
  const std::string indent = listing ? "\t\t\t" : "";
  return Crlf({indent + "\t.END",
               indent + "Lines/Symbols: " + std::to_string(lines) + "/" + std::to_string(symbols)});
}

// Console from the first pass to the summary of a two-pass run without area detection.
inline std::string TwoPassConsole(const std::string& stars, long lines, long symbols) {
  return "\r\n1st pass\r\n" + stars + "\r\n" + "\r\n2nd pass\r\n" + stars + "\r\n" + "Lines/Symbols: " +
         std::to_string(lines) + "/" + std::to_string(symbols) + "\r\n";
}

// Console of the single pass of one-pass mode.
inline std::string OnePassConsole(const std::string& stars, long lines) {
  return "\r\n" + stars + "\r\n" + "Lines: " + std::to_string(lines) + "\r\n";
}
}  // namespace e2e
