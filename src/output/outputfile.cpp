// The output text file.
#include "output/outputfile.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "output/failures.h"

OutputFile::~OutputFile() {
  if (handle_ != nullptr) std::fclose(handle_);
}

bool OutputFile::Create(const std::string& path) {
  path_ = path;
  written_ = 0;
  inPlace_ = false;
  std::error_code ec;
  if (std::filesystem::is_regular_file(path, ec)) {
    handle_ = std::fopen(path.c_str(), "r+b");
    inPlace_ = handle_ != nullptr;
  }
  if (handle_ == nullptr) handle_ = std::fopen(path.c_str(), "wb");
  // The file has its own buffer here: a second one in the stream would only cost fresh pages.
  if (handle_ != nullptr) std::setvbuf(handle_, nullptr, _IONBF, 0);
  return handle_ != nullptr;
}

void OutputFile::Adopt(std::FILE* file) {
  handle_ = file;
  inPlace_ = false;
  written_ = 0;
}

bool OutputFile::Flush() {
  if (used_ == 0) return true;
  const size_t size = used_;
  used_ = 0;
  const size_t written = std::fwrite(buffer_.data(), 1, size, handle_);
  written_ += written;
  return written == size;
}

void OutputFile::FlushForRoom() {
  if (!Flush()) throw RuntimeFailure{RuntimeOutputWrite};
}

void OutputFile::Write(std::string_view text) {
  while (!text.empty()) {
    const size_t count = std::min(text.size(), Capacity);
    std::memcpy(Reserve(count), text.data(), count);
    used_ += count;
    text.remove_prefix(count);
  }
}

void OutputFile::Line(std::string_view text) {
  // A line that does not fit in the room left goes as two writes: the buffer is handed to
  // the file at the same places as always.
  if (used_ + text.size() + 2 > Capacity) {
    Write(text);
    Write("\r\n");
    return;
  }
  char* p = buffer_.data() + used_;
  std::memcpy(p, text.data(), text.size());
  p[text.size()] = '\r';
  p[text.size() + 1] = '\n';
  used_ += text.size() + 2;
}

bool OutputFile::Cut() {
  if (!inPlace_ || handle_ == nullptr) return true;
  inPlace_ = false;
  std::error_code ec;
  std::filesystem::resize_file(path_, written_, ec);
  return !ec;
}

bool OutputFile::Close() {
  if (handle_ == nullptr) return true;
  const bool written = Flush();
  const bool cut = Cut();
  const bool closed = std::fclose(handle_) == 0;
  handle_ = nullptr;
  return written && cut && closed;
}

void OutputFile::Abandon() {
  if (handle_ == nullptr) return;
  used_ = 0;
  Cut();
  std::fclose(handle_);
  handle_ = nullptr;
}
