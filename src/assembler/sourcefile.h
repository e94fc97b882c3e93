// A source file read in pieces of a fixed size and handed out line by line, so that a large
// source takes no more memory than one piece (every page of memory first touched costs time).
#pragma once

#include <cstdio>
#include <string_view>
#include <vector>

class SourceFile {
 public:
  explicit SourceFile(std::FILE* file, size_t pieceSize = size_t{1} << 16) : file_(file), buffer_(pieceSize) {}
  // The next line, without its line end; false at the end of the file or when it cannot be read.
  bool NextLine(std::string_view& line);
  bool Failed() const { return failed_; }

 private:
  std::FILE* file_;
  std::vector<char> buffer_;
  size_t begin_ = 0;  // the text not yet handed out: buffer_[begin_, end_)
  size_t end_ = 0;
  size_t searched_ = 0;  // up to here it holds no line end
  bool atEnd_ = false;
  bool failed_ = false;
};
