#include "report/report_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "report/output_file.h"
#include "report/report_path.h"
#include "report/tlm_report.h"

namespace kestrovan {

namespace {

// Blocks beyond the window's frames go out this many bytes at a time.
constexpr std::size_t kHeldBytes = std::size_t{1} << 20;

std::string Reason(int error) {
  return std::strerror(error != 0 ? error : EIO);
}

std::string NotWritten(const FileError& error) {
  return "Report not written: " + error.Text();
}

bool IsWritableKind(mode_t mode) {
  // A character device (/dev/null) takes the report as it comes; a FIFO
  // would hold the window until someone reads it, and a block device or
  // socket is no place for a report.
  return S_ISREG(mode) || S_ISCHR(mode);
}

// Opens the report for appending without ever waiting: the name must be new,
// a regular file or a character device. When `replace`, a regular file there
// is taken only when it is a TLM report. `info` describes what was opened.
// Returns why the report cannot be written, as the status line says it.
std::optional<std::string> OpenReport(const BytePath& path, bool replace, int& fd,
                                      struct stat& info) {
  fd = -1;
  // Appending needs no look first: with O_NONBLOCK, open() never waits, and
  // what it opened is looked at below.
  if (replace && ::stat(path.CStr(), &info) == 0) {
    if (!S_ISDIR(info.st_mode) && !IsWritableKind(info.st_mode)) {
      return NotWritten(FileError{path, "not a regular file"});
    }
    if (replace && S_ISREG(info.st_mode)) {
      if (std::optional<std::string> refusal = RefuseToReplaceForeignFile(path)) return refusal;
    }
  }
  errno = 0;
  fd = ::open(path.CStr(), O_WRONLY | O_CREAT | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) return NotWritten(FileError{path, Reason(errno)});
  // The name may have changed hands between the look and the open.
  std::optional<std::string> problem;
  errno = 0;
  if (::fstat(fd, &info) != 0) {
    problem = NotWritten(FileError{path, Reason(errno)});
  } else if (!IsWritableKind(info.st_mode)) {
    problem = NotWritten(FileError{path, "not a regular file"});
  }
  if (problem) {
    ::close(fd);
    fd = -1;
  }
  return problem;
}

}  // namespace

ReportWriter::FileId ReportWriter::IdOf(const struct stat& info) {
  return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
          static_cast<std::uint64_t>(info.st_size),
          static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
}

namespace {

// Every byte of `data` to `fd`, or the system's reason why not.
std::optional<int> WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    errno = 0;
    const ssize_t written = ::write(fd, data.data(), data.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return errno != 0 ? errno : EIO;
    data.remove_prefix(static_cast<std::size_t>(written));
  }
  return std::nullopt;
}

// Hears the frame lines of a log read again and hands on those after the
// frames the writer has already.
class FramesAfter final : public DecodeObserver {
 public:
  FramesAfter(DecodeObserver& to, std::uint64_t after) : to_(to), after_(after) {}
  void Started(const BytePath&) override {}
  void FrameDecoded(std::uint64_t number, const FrameRecord& frame) override {
    if (number > after_) to_.FrameDecoded(number, frame);
  }
  void Finished() override {}

 private:
  DecodeObserver& to_;
  std::uint64_t after_;
};

}  // namespace

ReportWriter::ReportWriter(const ChannelTable& channels, std::uint64_t framesWrittenAtOnce,
                           char decimalSeparator)
    : framesWrittenAtOnce_(framesWrittenAtOnce), blocks_(channels, decimalSeparator) {}

void ReportWriter::Fail(std::string why) {
  failed_ = true;
  held_.Clear();
  status_ = std::move(why);
}

void ReportWriter::Fail(const FileError& error) {
  Fail(NotWritten(error));
}

void ReportWriter::Saved() {
  status_ = FramesSavedText(savedNumber_, tlmPath_.Bytes());
}

bool ReportWriter::WriteOut(std::string_view data, bool replace) {
  int fd = -1;
  struct stat info {};
  if (std::optional<std::string> problem = OpenReport(tlmPath_, replace, fd, info)) {
    Fail(std::move(*problem));
    return false;
  }
  const bool regular = S_ISREG(info.st_mode);
  wentToDevice_ = wentToDevice_ || !regular;
  // Blocks are appended only to the report this writer started, as it left
  // it: a file put in its place meanwhile is not touched, and the report is
  // written whole again (if it may) at the next chance.
  if (!replace && regular && IdOf(info) != reportId_) {
    ::close(fd);
    Fail(NotWritten(FileError{tlmPath_, "another file took its place"}));
    return false;
  }
  // A report is cut back to the blocks written whole: emptied when it is
  // replaced, the last block dropped when a frame was decoded again.
  const std::uint64_t keep = replace ? 0 : fileBytes_;
  std::optional<int> error;
  if (regular && static_cast<std::uint64_t>(info.st_size) != keep &&
      ::ftruncate(fd, static_cast<off_t>(keep)) != 0) {
    error = errno;
  }
  if (!error) error = WriteAll(fd, data);
  if (error && regular) {
    // A full disk: what went out of this write is taken back, so the report
    // ends with a whole block. Should that fail too, the report is written
    // whole once writing works again.
    [[maybe_unused]] const int cut = ::ftruncate(fd, static_cast<off_t>(keep));
  }
  if (!error && regular) {
    if (::fstat(fd, &info) == 0) {
      reportId_ = IdOf(info);
    } else {
      error = errno;
    }
  }
  errno = 0;
  const bool closed = ::close(fd) == 0;
  const int closeError = errno;
  if (error || !closed) {
    Fail(FileError{tlmPath_, Reason(error ? *error : closeError)});
    return false;
  }
  fileBytes_ = keep + data.size();
  return true;
}

void ReportWriter::Started(const BytePath& log) {
  started_ = false;
  failed_ = false;
  missed_ = false;
  wentToDevice_ = false;
  status_.reset();
  held_.Clear();
  lastNumber_ = savedNumber_ = fileBytes_ = lastBlockStart_ = 0;
  if (!enabled_) return;
  Start(log, false);
  if (!failed_ && WriteOut(ReportHeader(), true)) Saved();
}

void ReportWriter::Start(const BytePath& log, bool deviceAllowed) {
  started_ = true;
  tlmPath_ = ReportPathFor(log);
  if (FileResult error = RefuseToWriteOverLog(tlmPath_, log)) {
    Fail(*error);
    return;
  }
  // The name comes from the log's: whatever holds it is replaced only when it
  // is a report. A device under it is written to only when the run's blocks
  // have been going to it already (one put there while a log was followed),
  // so that writing whole tries the device again.
  struct stat info {};
  if (deviceAllowed && ::stat(tlmPath_.CStr(), &info) == 0 && S_ISCHR(info.st_mode)) return;
  if (std::optional<std::string> refusal = RefuseToReplaceForeignFile(tlmPath_)) {
    Fail(std::move(*refusal));
  }
}

void ReportWriter::FrameDecoded(std::uint64_t number, const FrameRecord& frame) {
  if (!enabled_) {
    missed_ = missed_ || started_;
    return;
  }
  if (!started_ || failed_ || missed_) return;
  lastBlockStart_ = fileBytes_ + held_.Size();
  lastNumber_ = number;
  blocks_.Append(held_, frame);
  // The run's first frames (those the window holds) each reach the file at
  // once; beyond them, the blocks go a megabyte at a time.
  if (number <= framesWrittenAtOnce_ || held_.Size() >= kHeldBytes) Flush();
}

void ReportWriter::FrameReplaced(std::uint64_t number, const FrameRecord& frame) {
  if (!enabled_) {
    missed_ = missed_ || started_;
    return;
  }
  if (!started_ || failed_ || missed_) return;
  if (number != lastNumber_ || lastNumber_ == 0) {
    // Not the last block: the report is written whole at the next chance.
    missed_ = true;
    return;
  }
  if (lastBlockStart_ >= fileBytes_) {
    held_.Shrink(static_cast<std::size_t>(lastBlockStart_ - fileBytes_));
  } else {
    // The old block is in the file, and nothing is held back after it.
    held_.Clear();
    fileBytes_ = lastBlockStart_;
  }
  blocks_.Append(held_, frame);
  if (number <= framesWrittenAtOnce_) Flush();
}

void ReportWriter::Flush() {
  if (held_.Empty() || !started_ || failed_) return;
  if (!WriteOut(held_.View(), false)) return;
  held_.Clear();
  savedNumber_ = lastNumber_;
  Saved();
}

bool ReportWriter::NeedsWritingWhole() const {
  return enabled_ && (!started_ || failed_ || missed_);
}

void ReportWriter::WriteWhole(const BytePath& log, std::span<const FrameRecord> stored,
                              std::uint64_t frameLines) {
  if (!enabled_) return;
  failed_ = false;
  missed_ = false;
  held_.Clear();
  lastNumber_ = savedNumber_ = fileBytes_ = lastBlockStart_ = 0;
  Start(log, wentToDevice_);
  if (failed_) return;

  std::string text = ReportHeader();
  for (const FrameRecord& frame : stored) {
    lastBlockStart_ = text.size();
    blocks_.Append(text, frame);
  }
  if (!WriteOut(text, true)) return;
  lastNumber_ = savedNumber_ = stored.size();
  Saved();
  if (frameLines <= stored.size()) return;

  // The frame lines beyond the window's store are in the log only.
  LogInput input;
  if (FileResult error = input.Open(log)) {
    Fail(*error);
    return;
  }
  FramesAfter beyond(*this, stored.size());
  DecodeObserver* observers[] = {&beyond};
  DecodeOptions options;
  options.MaxFrames = frameLines;
  const DecodeResult read = DecodeFrameLines(input, observers, options);
  if (read.Error) {
    Fail(*read.Error);
    return;
  }
  Flush();
}

}  // namespace kestrovan
