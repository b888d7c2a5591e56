#include "report/output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kestrovan {

namespace {
std::string Reason() {
  return std::strerror(errno != 0 ? errno : EIO);
}
}  // namespace

OutputFile::~OutputFile() {
  Close();
}

void OutputFile::Fail() {
  if (!error_) error_ = FileError{path_, Reason()};
}

FileResult OutputFile::Open(const BytePath& path, Mode mode) {
  Close();
  path_ = path;
  error_.reset();
  errno = 0;
  file_ = std::fopen(path.CStr(), mode == Mode::Replace ? "wb" : "ab");
  owned_ = true;
  if (file_ == nullptr) Fail();
  return error_;
}

void OutputFile::Adopt(std::FILE* stream, BytePath name) {
  Close();
  file_ = stream;
  owned_ = false;
  path_ = std::move(name);
  error_.reset();
}

void OutputFile::Write(std::string_view data) {
  if (file_ == nullptr || error_ || data.empty()) return;
  errno = 0;
  if (std::fwrite(data.data(), 1, data.size(), file_) != data.size()) Fail();
}

void OutputFile::Flush() {
  if (file_ == nullptr || error_) return;
  errno = 0;
  if (std::fflush(file_) != 0) Fail();
}

FileResult OutputFile::Close() {
  if (file_ != nullptr) {
    Flush();
    if (owned_) {
      errno = 0;
      if (std::fclose(file_) != 0) Fail();
    }
    file_ = nullptr;
  }
  return error_;
}

FileResult WriteWholeFile(const BytePath& path, std::string_view data, OutputFile::Mode mode) {
  // Straight to the system, without stdio's buffer: the window appends each
  // frame's block this way, a thousand times a run.
  const int flags =
      O_WRONLY | O_CREAT | O_CLOEXEC | (mode == OutputFile::Mode::Replace ? O_TRUNC : O_APPEND);
  errno = 0;
  const int fd = ::open(path.CStr(), flags, 0666);
  if (fd < 0) return FileError{path, Reason()};
  FileResult result;
  while (!data.empty()) {
    errno = 0;
    const ssize_t written = ::write(fd, data.data(), data.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      result = FileError{path, Reason()};
      break;
    }
    data.remove_prefix(static_cast<std::size_t>(written));
  }
  errno = 0;
  if (::close(fd) != 0 && !result) result = FileError{path, Reason()};
  return result;
}

FileResult RefuseToWriteOverLog(const BytePath& output, const BytePath& log) {
  if (output.IsStandardStream()) return std::nullopt;
  if (output == log || IsSameFile(output, log)) return FileError{output, "it is the log itself"};
  return std::nullopt;
}

}  // namespace kestrovan
