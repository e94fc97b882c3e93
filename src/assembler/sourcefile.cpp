// Reading a source piece by piece.
#include "assembler/sourcefile.h"

#include <cstring>

bool SourceFile::NextLine(std::string_view& line) {
  while (true) {
    const char* from = buffer_.data() + searched_;
    if (const void* nl = std::memchr(from, '\n', end_ - searched_)) {
      const size_t at = static_cast<size_t>(static_cast<const char*>(nl) - buffer_.data());
      line = {buffer_.data() + begin_, at - begin_};
      begin_ = searched_ = at + 1;
      return true;
    }
    searched_ = end_;
    if (atEnd_) {
      // The last line may end without a line end.
      if (begin_ == end_) return false;
      line = {buffer_.data() + begin_, end_ - begin_};
      begin_ = end_;
      return true;
    }
    // The start of a line moves to the front; a line longer than the buffer doubles it.
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    searched_ -= begin_;
    begin_ = 0;
    if (end_ == buffer_.size()) buffer_.resize(buffer_.size() * 2);
    const size_t got = std::fread(buffer_.data() + end_, 1, buffer_.size() - end_, file_);
    end_ += got;
    if (got == 0) {
      atEnd_ = true;
      failed_ = std::ferror(file_) != 0;
      if (failed_) return false;
    }
  }
}
