#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace kestrovan {

// A file written through C stdio so that every failure, including one that
// only shows when the data is flushed (a full disk), comes back with the
// system's reason.
class OutputFile {
 public:
  enum class Mode { Replace, Append };

  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();

  // Opens `path`; returns "" or the reason it failed.
  std::string Open(const std::string& path, Mode mode);
  // Wraps an already open stream (standard output); it is flushed, not closed.
  void Adopt(std::FILE* stream);

  // The first failure is kept; later writes are skipped.
  void Write(std::string_view data);
  // Flushes and closes; returns "" or the reason of the first failure.
  std::string Close();

 private:
  std::FILE* file_ = nullptr;
  bool owned_ = false;
  std::string error_;
};

// Writes `data` to `path` in one open-write-close; returns "" or the reason.
std::string WriteWholeFile(const std::string& path, std::string_view data, OutputFile::Mode mode);

}  // namespace kestrovan
