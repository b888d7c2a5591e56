#include "report/report_path.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "report/tlm_report.h"

namespace kestrovan {

namespace {

std::string TitleLine() {
  const std::string header = ReportHeader();
  return header.substr(0, header.find(kReportLineEnd) + kReportLineEnd.size());
}

// Reads up to `size` bytes from the start of `fd`; fewer only at the file's end.
std::optional<std::string> ReadStart(int fd, std::size_t size) {
  std::string bytes(size, '\0');
  std::size_t got = 0;
  while (got < size) {
    const ssize_t n = ::read(fd, bytes.data() + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  bytes.resize(got);
  return bytes;
}

}  // namespace

std::optional<std::string> RefuseToReplaceForeignFile(const BytePath& derivedReport) {
  const std::string& path = derivedReport.Bytes();
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
  const int fd = ::open(derivedReport.CStr(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    // Nothing there (a dangling link included): writing creates a new report.
    if (errno == ENOENT) return std::nullopt;
    return path + " exists and cannot be read to check it is a TLM report (" +
           std::strerror(errno) + "); not replaced";
  }
  struct stat info {};
  std::optional<std::string> refusal;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    refusal = path + ": not a regular file; not replaced";
  } else {
    const std::string title = TitleLine();
    const std::optional<std::string> start = ReadStart(fd, title.size());
    if (!start) {
      refusal = path + " exists and cannot be read to check it is a TLM report (" +
                std::strerror(errno) + "); not replaced";
    } else if (std::string_view(title).substr(0, start->size()) != *start) {
      refusal = path + " exists and is not a TLM report; not replaced";
    }
  }
  ::close(fd);
  return refusal;
}

}  // namespace kestrovan
