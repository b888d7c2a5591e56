#include "report/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace kestrovan {

namespace {
std::string Reason() {
  return std::strerror(errno != 0 ? errno : EIO);
}

// Writes all of `data` to `fd`; false with errno set on a failure.
bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    errno = 0;
    const ssize_t written = ::write(fd, data.data(), data.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      if (written == 0) errno = ENOSPC;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// Writes `data` to `path` (open, write, close) with `flags`.
FileResult WriteInPlace(const BytePath& path, std::string_view data, int flags) {
  errno = 0;
  const int fd = ::open(path.CStr(), flags | O_WRONLY | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) return FileError{path, Reason()};
  FileResult result;
  if (!WriteAll(fd, data)) result = FileError{path, Reason()};
  errno = 0;
  if (::close(fd) != 0 && !result) result = FileError{path, Reason()};
  return result;
}

// Replaces the regular file `target` (or makes it), named `path` by the
// user, through a file beside it renamed over it once every byte is
// written; `existing` is the old file's status, or null when there is none.
FileResult ReplaceThroughFileBeside(const BytePath& path, const BytePath& target,
                                    const struct stat* existing, std::string_view data) {
  errno = 0;
  // A file its owner made read-only stays so: a rename would replace it.
  if (existing != nullptr && ::access(target.CStr(), W_OK) != 0) return FileError{path, Reason()};
  BytePath temporary;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temporary = TemporaryBeside(target, attempt);
    errno = 0;
    fd = ::open(temporary.CStr(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return FileError{path, Reason()};
  if (existing != nullptr) {
    // The new file takes the old one's place with its permissions and,
    // where the system allows, its owner.
    ::fchmod(fd, existing->st_mode & 07777);
    if (::fchown(fd, existing->st_uid, existing->st_gid) != 0) {
    }
  }
  FileResult result;
  if (!WriteAll(fd, data)) result = FileError{path, Reason()};
  errno = 0;
  if (::close(fd) != 0 && !result) result = FileError{path, Reason()};
  errno = 0;
  if (!result && std::rename(temporary.CStr(), target.CStr()) != 0) {
    result = FileError{path, Reason()};
  }
  if (result) ::unlink(temporary.CStr());
  return result;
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
  if (mode == OutputFile::Mode::Append) return WriteInPlace(path, data, O_CREAT | O_APPEND);
  const BytePath target = ResolveLinks(path);
  struct stat info {};
  const bool existed = ::stat(target.CStr(), &info) == 0;
  // A device or a FIFO has nothing to replace, and a folder is refused by
  // the system with its own reason.
  if (existed && !S_ISREG(info.st_mode)) return WriteInPlace(path, data, O_TRUNC);
  return ReplaceThroughFileBeside(path, target, existed ? &info : nullptr, data);
}

BytePath TemporaryBeside(const BytePath& target, int attempt) {
  const std::string& path = target.Bytes();
  const auto slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  return BytePath(folder + "." + name + ".kestrovan-" + std::to_string(getpid()) + "-" +
                  std::to_string(attempt));
}

FileResult RefuseToWriteOverLog(const BytePath& output, const BytePath& log) {
  if (output.IsStandardStream()) return std::nullopt;
  if (output == log || IsSameFile(output, log)) return FileError{output, "it is the log itself"};
  return std::nullopt;
}

}  // namespace kestrovan
