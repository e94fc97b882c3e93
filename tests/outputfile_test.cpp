// The output file: an existing file is written over in place and cut to the new text, however
// the run ends.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "output/outputfile.h"

namespace {
namespace fs = std::filesystem;

// Gives each test its own temporary folder, removed afterwards with all it holds. Put and Get
// reach the file without OutputFile, in binary mode, so old content and line ends are compared
// byte for byte.
class OutputFileTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "quendorax-out-XXXXXX").string();
    // mkdtemp overwrites the six X's in place, so the pattern must be a writable string; dir_
    // takes the finished name only after success.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Path() const { return (dir_ / "OUT.ASM").string(); }
  void Put(const std::string& text) const { std::ofstream(Path(), std::ios::binary) << text; }
  std::string Get() const {
    std::ifstream in(Path(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  fs::path dir_;
};

TEST_F(OutputFileTest, NewFileHoldsTheLinesWithCrLf) {
  OutputFile out;
  ASSERT_TRUE(out.Create(Path()));
  out.Line("\tNOP");
  // Line ends its text with CR LF, Write adds nothing: the expected text stops at the X.
  out.Write("X");
  EXPECT_TRUE(out.Close());
  EXPECT_EQ(Get(), "\tNOP\r\nX");
  EXPECT_FALSE(out.IsOpen());
}

TEST_F(OutputFileTest, LongerExistingFileIsCutToTheNewText) {
  Put(std::string(100000, 'o'));
  OutputFile out;
  ASSERT_TRUE(out.Create(Path()));
  out.Line("new");
  EXPECT_TRUE(out.Close());
  EXPECT_EQ(Get(), "new\r\n");
}

TEST_F(OutputFileTest, TextBeyondTheBufferIsWrittenWhole) {
  Put("old");
  // With its CR LF each line takes Capacity + 1 bytes, one more than Capacity, so the text must
  // cross that boundary within a line.
  const std::string line(OutputFile::Capacity - 1, 'a');
  OutputFile out;
  ASSERT_TRUE(out.Create(Path()));
  for (int i = 0; i < 3; ++i) out.Line(line);
  EXPECT_TRUE(out.Close());
  EXPECT_EQ(Get(), line + "\r\n" + line + "\r\n" + line + "\r\n");
}

TEST_F(OutputFileTest, AbandonedFileKeepsOnlyWhatWasHandedToTheFileAndNothingOld) {
  // Old text three times as long as the block reaches well past it, so any part left uncut shows
  // in the comparison.
  Put(std::string(OutputFile::Capacity * 3, 'o'));
  OutputFile out;
  ASSERT_TRUE(out.Create(Path()));
  const std::string block(OutputFile::Capacity, 'n');
  out.Write(block);
  out.Write("buffered");  // forces the first block out; this stays in the buffer
  out.Abandon();
  EXPECT_EQ(Get(), block);
}

TEST_F(OutputFileTest, FolderThatDoesNotExistCannotBeCreated) {
  OutputFile out;
  EXPECT_FALSE(out.Create((dir_ / "missing" / "OUT.ASM").string()));
  EXPECT_FALSE(out.IsOpen());
  EXPECT_TRUE(out.Close());  // nothing to close
}
}  // namespace
