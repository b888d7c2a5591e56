/*
 * Opens one output and carries its bytes there by one of four routes: a standard stream used as
 * given, a special file opened directly, an existing directory or an in-place run truncating the
 * target, or a new file created beside the link-resolved target. Write sends all bytes, waiting in
 * poll on any non-regular output so a stop signal can end the wait. Commit renames the beside-file
 * over the target and Abandon unlinks it; both close only descriptors Open made. Fail keeps the
 * first error, and every later call checks it, so the order is Open, Write or TruncateTo, then
 * Commit or Abandon, with the destructor abandoning.
 */
#include "cli/output_target.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>

#include "cli/stop_signals.h"
#include "report/output_file.h"

namespace kestrovan {

OutputTarget::~OutputTarget() {
  Abandon();
}

void OutputTarget::Fail(int error) {
  // Only the first error is kept, so a later close or rename failure cannot hide the cause; an
  // errno of 0 becomes EIO so a failure always has text.
  if (!error_) error_ = FileError{path_, std::strerror(error != 0 ? error : EIO)};
}

FileResult OutputTarget::Open(const BytePath& path, int standardOut, bool inPlace,
                              StopSignals* stop) {
  path_ = path;
  stop_ = stop;
  struct stat info {};
  if (path.IsStandardStream()) {
    // The stream stays unowned: Commit and Abandon never close it.
    fd_ = standardOut;
    if (fstat(fd_, &info) == 0) {
      pipe_ = S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode);
      regular_ = S_ISREG(info.st_mode);
    }
    return std::nullopt;
  }
  target_ = ResolveLinks(path);
  existed_ = stat(target_.CStr(), &info) == 0;
  // Special means the target exists and is neither a regular file nor a directory.
  const bool special = existed_ && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode);
  owned_ = true;
  if (special) {
    // A FIFO, /dev/null, a terminal: there is nothing to replace.
    fd_ = ::open(target_.CStr(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
  } else if (inPlace || (existed_ && S_ISDIR(info.st_mode))) {
    // For an existing directory this open fails, so the error names the target itself rather than
    // a file beside it.
    fd_ = ::open(target_.CStr(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
  } else if (existed_ && access(target_.CStr(), W_OK) != 0) {
    // A file its owner made read-only stays so: a rename would replace it.
    fd_ = -1;
  } else {
    // Up to 100 names are tried; only EEXIST moves on to the next, any other error stops the
    // search at once.
    for (int attempt = 0; attempt < 100; ++attempt) {
      temporary_ = TemporaryBeside(target_, attempt);
      fd_ = ::open(temporary_.CStr(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
      if (fd_ >= 0 || errno != EEXIST) break;
    }
    if (fd_ < 0) {
      // Cleared so that Commit and Abandon never unlink a name this run did not create.
      temporary_ = BytePath();
    } else if (existed_) {
      // The new file takes the old one's place with its permissions and,
      // where the system allows, its owner.
      fchmod(fd_, info.st_mode & 07777);
      if (fchown(fd_, info.st_uid, info.st_gid) != 0) {
      }
    }
  }
  if (fd_ < 0) {
    Fail(errno);
    return error_;
  }
  if (fstat(fd_, &info) == 0) {
    regular_ = S_ISREG(info.st_mode);
    pipe_ = S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode);
  }
  // A standard stream returns before here, so even when it is a regular file it can never be
  // truncated.
  rewindable_ = regular_;
  return std::nullopt;
}

bool OutputTarget::Write(std::string_view data) {
  // After a failure or an interruption every later write refuses.
  if (fd_ < 0 || error_ || interrupted_) return false;
  while (!data.empty()) {
    std::size_t piece = data.size();
    if (!regular_) {
      // A reader that does not read must not keep a stop signal waiting:
      // wait until the output takes more, a pipe's worth at a time.
      pollfd fds[2] = {{fd_, POLLOUT, 0}, {stop_ != nullptr ? stop_->Fd() : -1, POLLIN, 0}};
      if (poll(fds, 2, -1) < 0 && errno != EINTR) {
        Fail(errno);
        return false;
      }
      if (stop_ != nullptr && stop_->Requested()) {
        interrupted_ = true;
        return false;
      }
      // Each wait is followed by at most PIPE_BUF bytes, so the loop returns to poll and sees a
      // stop signal between pieces.
      piece = std::min<std::size_t>(piece, PIPE_BUF);
    }
    const ssize_t written = ::write(fd_, data.data(), piece);
    // On a non-regular output a retry goes back to poll before writing again.
    if (written < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (written <= 0) {
      // A write of zero bytes counts as ENOSPC.
      Fail(written < 0 ? errno : ENOSPC);
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(written));
    size_ += static_cast<std::uint64_t>(written);
  }
  return true;
}

bool OutputTarget::TruncateTo(std::uint64_t size) {
  if (!rewindable_ || fd_ < 0) return false;
  if (ftruncate(fd_, static_cast<off_t>(size)) != 0 ||
      lseek(fd_, static_cast<off_t>(size), SEEK_SET) < 0) {
    Fail(errno);
    return false;
  }
  size_ = size;
  return true;
}

FileResult OutputTarget::Commit() {
  if (error_ || interrupted_) {
    Abandon();
    return error_;
  }
  if (owned_ && fd_ >= 0 && ::close(fd_) != 0) Fail(errno);
  fd_ = -1;
  if (!temporary_.Empty()) {
    if (!error_ && ::rename(temporary_.CStr(), target_.CStr()) != 0) Fail(errno);
    if (error_) {
      ::unlink(temporary_.CStr());
      // KeptPrevious is set only when the target existed before this run.
      keptPrevious_ = existed_;
    }
    temporary_ = BytePath();
  }
  return error_;
}

void OutputTarget::Abandon() {
  if (owned_ && fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temporary_.Empty()) {
    ::unlink(temporary_.CStr());
    temporary_ = BytePath();
    keptPrevious_ = existed_;
  }
}

}  // namespace kestrovan
