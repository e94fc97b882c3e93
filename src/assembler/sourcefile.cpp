// Reading a source piece by piece.
#include "assembler/sourcefile.h"

#include <cstring>

#include "assembler/commonline.h"

namespace {
// Not cleared when made: only what is read is used.
std::unique_ptr<char[]> Buffer(size_t size) { return std::unique_ptr<char[]>(new char[size + 1 + LinePadding]); }
}  // namespace

SourceFile::SourceFile(std::FILE* file, size_t pieceSize) : file_(file), buffer_(Buffer(pieceSize)), size_(pieceSize) {}

bool SourceFile::NextLines(const char*& begin, const char*& end) {
  while (true) {
    size_t last = end_;
    while (last > begin_ && buffer_[last - 1] != '\n') --last;
    if (last > begin_) {
      begin = buffer_.get() + begin_;
      end = buffer_.get() + last;
      begin_ = last;
      return true;
    }
    if (atEnd_) {
      // The last line may end without a line end.
      if (begin_ == end_) return false;
      buffer_[end_] = '\n';
      begin = buffer_.get() + begin_;
      end = buffer_.get() + end_ + 1;
      begin_ = end_;
      return true;
    }
    Read();
    if (failed_) return false;
  }
}

void SourceFile::Read() {
  // The start of a line moves to the front; a line longer than the buffer doubles it.
  std::memmove(buffer_.get(), buffer_.get() + begin_, end_ - begin_);
  end_ -= begin_;
  begin_ = 0;
  if (end_ == size_) {
    std::unique_ptr<char[]> larger = Buffer(size_ * 2);
    std::memcpy(larger.get(), buffer_.get(), end_);
    buffer_ = std::move(larger);
    size_ *= 2;
  }
  const size_t got = std::fread(buffer_.get() + end_, 1, size_ - end_, file_);
  end_ += got;
  // The padding is read past the last line: it holds no stale text.
  std::memset(buffer_.get() + end_, 0, 1 + LinePadding);
  if (got == 0) {
    atEnd_ = true;
    failed_ = std::ferror(file_) != 0;
  }
}
