#pragma once

#include <cstdint>
#include <streambuf>
#include <string>
#include <string_view>

#include "archive/receipt_queue.h"

namespace kestrovan {

// An archive read as a log: one line "kestrovan.org " + hex digits per
// frame, in archive order, handed to the decode loop a batch at a time so
// that memory stays small for any size. Each kind of archive (a file, a
// server) fetches the next batch its own way; the lines are the same.
class FrameLineStream : public std::streambuf, public ReceiptQueue {
 public:
  // Whoever reads it may own it by this type.
  ~FrameLineStream() override = default;

  std::uint64_t FramesRead() const { return frames_; }
  // Reading the archive failed (the stream then ends early): why.
  const std::string& Failure() const { return failure_; }

 protected:
  FrameLineStream() = default;

  // Fetches the next batch of frames: AddFrameLine for each (and its
  // receipt), EndOfFrames after the last, Fail when the archive cannot be
  // read. Called only until one of those two.
  virtual void FetchLines() = 0;
  void AddFrameLine(std::string_view frameHex);
  void EndOfFrames() { done_ = true; }
  void Fail(std::string why);

  int_type underflow() final;

 private:
  std::string buffer_;
  std::uint64_t frames_ = 0;
  bool done_ = false;
  std::string failure_;
};

}  // namespace kestrovan
