// The output text file: its buffer, the overwrite in place of an existing file with the cut to
// the new length at the close, and interrupts that wait for the end of a line.
#pragma once

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// What the program's signal handler leaves for the run: an interrupt while the output is
// written waits for the pass loop, which stops, closes the files and cuts the output to
// what was written; the program then ends by the signal as usual.
struct StopRequest {
  volatile std::sig_atomic_t Signal = 0;
  volatile std::sig_atomic_t Deferred = 0;  // set while the output is being written
};

// Thrown by the pass loop when a stop was requested.
struct StopRun {};

class OutputFile {
 public:
  static constexpr size_t Capacity = size_t{1} << 14;

  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();

  // Creates the file, or opens an existing regular file to be written over in place: cutting
  // it first would free all its blocks and make the file system write the new ones back at
  // once, which costs more than a whole run. False when it can be neither.
  bool Create(const std::string& path);
  // Takes a stream opened elsewhere (a test's temporary file).
  void Adopt(std::FILE* file);
  bool IsOpen() const { return handle_ != nullptr; }

  // Room for count bytes (at most Capacity) at the end of the buffer; Commit(n) keeps n of them.
  // A failed write of the buffer ends the run with a runtime error.
  // Every line passes here, so the common case stands inline.
  char* Reserve(size_t count) {
    if (used_ + count > Capacity) FlushForRoom();
    return buffer_.data() + used_;
  }
  void Commit(size_t count) { used_ += count; }
  void Write(std::string_view text);
  void Line(std::string_view text);  // text and CR LF

  // Hands the buffer to the file; false on a failed write.
  bool Flush();
  // Flushes, cuts a file written in place to the new text and closes; false on any failure.
  bool Close();
  // After a failed write: drops what is buffered, cuts and closes.
  void Abandon();

  // Interrupts: from BeginPasses on they wait for StopRequested between two lines.
  void WatchStops(StopRequest* stop) { stop_ = stop; }
  void BeginPasses() {
    if (stop_ != nullptr) stop_->Deferred = 1;
  }
  bool StopRequested() const { return stop_ != nullptr && stop_->Signal != 0; }
  int StopSignal() const { return stop_ != nullptr ? stop_->Signal : 0; }

 private:
  void FlushForRoom();
  bool Cut();

  std::FILE* handle_ = nullptr;
  std::vector<char> buffer_ = std::vector<char>(Capacity);
  size_t used_ = 0;
  bool inPlace_ = false;
  std::string path_;
  uint64_t written_ = 0;  // bytes handed to the file
  StopRequest* stop_ = nullptr;
};
