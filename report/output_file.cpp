#include "report/output_file.h"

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

std::string OutputFile::Open(const std::string& path, Mode mode) {
  Close();
  errno = 0;
  file_ = std::fopen(path.c_str(), mode == Mode::Replace ? "wb" : "ab");
  owned_ = true;
  error_ = file_ ? "" : Reason();
  return error_;
}

void OutputFile::Adopt(std::FILE* stream) {
  Close();
  file_ = stream;
  owned_ = false;
  error_.clear();
}

void OutputFile::Write(std::string_view data) {
  if (!file_ || !error_.empty() || data.empty()) return;
  errno = 0;
  if (std::fwrite(data.data(), 1, data.size(), file_) != data.size()) error_ = Reason();
}

std::string OutputFile::Close() {
  if (file_) {
    errno = 0;
    const bool flushed = std::fflush(file_) == 0;
    if (!flushed && error_.empty()) error_ = Reason();
    if (owned_) {
      errno = 0;
      if (std::fclose(file_) != 0 && error_.empty()) error_ = Reason();
    }
    file_ = nullptr;
  }
  return error_;
}

std::string WriteWholeFile(const std::string& path, std::string_view data, OutputFile::Mode mode) {
  OutputFile file;
  if (std::string error = file.Open(path, mode); !error.empty()) return error;
  file.Write(data);
  return file.Close();
}

}  // namespace kestrovan
