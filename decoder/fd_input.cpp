/*
 * A stream buffer over a raw descriptor. It refills its 64 KiB buffer with one read(2) each time,
 * and reports failure as std::ios_base::failure with errno saved. An optional wake descriptor lets
 * a blocked read end as end of input. Seeking goes to lseek and empties the buffer.
 */
#include "decoder/fd_input.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ios>

namespace kestrovan {

FdInputBuffer::~FdInputBuffer() {
  Close();
}

// Any earlier descriptor is released first. The get area is emptied so bytes from the old input
// are never handed out.
void FdInputBuffer::Attach(int fd, bool owned) {
  Close();
  fd_ = fd;
  owned_ = owned;
  error_ = 0;
  setg(buffer_.data(), buffer_.data(), buffer_.data());
}

void FdInputBuffer::Close() {
  // A borrowed descriptor, such as standard input, is only forgotten, not closed.
  if (fd_ >= 0 && owned_) ::close(fd_);
  fd_ = -1;
  owned_ = false;
  setg(buffer_.data(), buffer_.data(), buffer_.data());
}

long FdInputBuffer::ReadOnce(char* to, std::size_t size) {
  if (fd_ < 0) return 0;
  // Both descriptors are watched with no timeout. When only the wake descriptor is ready, 0 is
  // returned, which underflow turns into end of file. When both are ready, the pending input is
  // still read.
  if (wakeFd_ >= 0) {
    pollfd fds[2] = {{fd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    while (poll(fds, 2, -1) < 0 && errno == EINTR) {
    }
    if ((fds[1].revents & POLLIN) != 0 && (fds[0].revents & POLLIN) == 0) return 0;
  }
  for (;;) {
    const ssize_t got = ::read(fd_, to, size);
    // A read of 0 bytes is end of file.
    if (got >= 0) return static_cast<long>(got);
    if (errno == EINTR) continue;
    error_ = errno;
    // The stream that reads through this buffer marks itself bad.
    throw std::ios_base::failure(std::strerror(error_));
  }
}

FdInputBuffer::int_type FdInputBuffer::underflow() {
  // Unread buffered bytes are handed out before any new read.
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  const long got = ReadOnce(buffer_.data(), buffer_.size());
  // End of file or a wake leaves the get area empty.
  if (got == 0) return traits_type::eof();
  setg(buffer_.data(), buffer_.data(), buffer_.data() + got);
  return traits_type::to_int_type(*gptr());
}

std::streamsize FdInputBuffer::xsgetn(char_type* s, std::streamsize n) {
  // What is buffered first; else a single read of what the system has now.
  const std::streamsize buffered = egptr() - gptr();
  if (buffered > 0) {
    const std::streamsize take = std::min(buffered, n);
    std::memcpy(s, gptr(), static_cast<std::size_t>(take));
    gbump(static_cast<int>(take));
    return take;
  }
  return ReadOnce(s, static_cast<std::size_t>(n));
}

FdInputBuffer::pos_type FdInputBuffer::seekoff(off_type off, std::ios_base::seekdir dir,
                                               std::ios_base::openmode) {
  // The descriptor's offset is ahead of the reader by the unread buffered bytes. For example, with
  // 70 bytes unread, a tell becomes lseek(-70, SEEK_CUR).
  if (dir == std::ios_base::cur) off -= egptr() - gptr();
  const int whence = dir == std::ios_base::beg   ? SEEK_SET
                     : dir == std::ios_base::cur ? SEEK_CUR
                                                 : SEEK_END;
  const off_t at = ::lseek(fd_, static_cast<off_t>(off), whence);
  // A descriptor that cannot seek, such as a pipe, reports failure and keeps its buffer.
  if (at < 0) return pos_type(off_type(-1));
  // After a move, the buffered bytes no longer follow the position and are dropped.
  setg(buffer_.data(), buffer_.data(), buffer_.data());
  return pos_type(static_cast<off_type>(at));
}

FdInputBuffer::pos_type FdInputBuffer::seekpos(pos_type pos, std::ios_base::openmode mode) {
  return seekoff(off_type(pos), std::ios_base::beg, mode);
}

}  // namespace kestrovan
