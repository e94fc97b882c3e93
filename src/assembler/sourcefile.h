// A source file read in pieces of a fixed size and handed out a run of whole lines at a time, so
// that a large source takes no more memory than one piece (every page of memory first touched
// costs time).
#pragma once

#include <cstdio>
#include <memory>

class SourceFile {
 public:
  explicit SourceFile(std::FILE* file, size_t pieceSize = size_t{1} << 16);
  // The next whole lines, [begin, end): the last ends with a line feed (one is added to a last
  // line without it) and LinePadding bytes that may be read follow it. False at the end of the
  // file or when it cannot be read.
  bool NextLines(const char*& begin, const char*& end);
  bool Failed() const { return failed_; }

 private:
  void Read();

  std::FILE* file_;
  std::unique_ptr<char[]> buffer_;  // size_ bytes of text, then room for a line feed and the padding
  size_t size_;
  size_t begin_ = 0;  // the text not yet handed out: buffer_[begin_, end_)
  size_t end_ = 0;
  bool atEnd_ = false;
  bool failed_ = false;
};
