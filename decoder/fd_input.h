#pragma once

#include <cstdint>
#include <streambuf>
#include <vector>

namespace kestrovan {

// Reads a file descriptor through read(2), one call per refill: a pipe hands
// on each line as it arrives instead of waiting until a whole block has
// come, and a failed read keeps the system's reason (EIO, EACCES).
class FdInputBuffer final : public std::streambuf {
 public:
  FdInputBuffer() = default;
  FdInputBuffer(const FdInputBuffer&) = delete;
  FdInputBuffer& operator=(const FdInputBuffer&) = delete;
  ~FdInputBuffer() override;

  // Reads `fd` from here on; the buffer closes it when `owned`.
  void Attach(int fd, bool owned);
  void Close();
  int Fd() const { return fd_; }
  // A read that would wait ends the input instead once `fd` is readable (a
  // stop signal came): the batch decoder's answer to Ctrl+C on a pipe.
  void EndReadsWhenReadable(int fd) { wakeFd_ = fd; }
  // The errno of the read that failed, or 0.
  int Error() const { return error_; }

 protected:
  int_type underflow() override;
  std::streamsize xsgetn(char_type* s, std::streamsize n) override;
  pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode) override;
  pos_type seekpos(pos_type pos, std::ios_base::openmode mode) override;

 private:
  // One read(2), EINTR retried; throws std::ios_base::failure when it fails
  // (the reason kept in error_), as a stream buffer tells its stream.
  long ReadOnce(char* to, std::size_t size);

  int fd_ = -1;
  bool owned_ = false;
  int error_ = 0;
  int wakeFd_ = -1;
  std::vector<char> buffer_ = std::vector<char>(64 * 1024);
};

}  // namespace kestrovan
