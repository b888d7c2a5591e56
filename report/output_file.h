#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "decoder/file_path.h"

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

  FileResult Open(const BytePath& path, Mode mode);
  // Wraps an already open stream (standard output), named `name` in errors;
  // it is flushed, not closed.
  void Adopt(std::FILE* stream, BytePath name);

  // The first failure is kept; later writes are skipped.
  void Write(std::string_view data);
  // Hands what is written so far to the system (a follower reads it at once).
  void Flush();
  // Flushes and closes; the first failure, if any.
  FileResult Close();

 private:
  void Fail();

  std::FILE* file_ = nullptr;
  bool owned_ = false;
  BytePath path_;
  FileResult error_;
};

// Writes `data` to `path` in one open-write-close. Replacing a regular file
// (or making a new one) writes a file beside it and renames it over the old
// one only when every byte is written, so a failure (a full disk) leaves the
// previous file as it was; a device or a FIFO is written directly.
FileResult WriteWholeFile(const BytePath& path, std::string_view data, OutputFile::Mode mode);

// ".pass.tlm.kestrovan-123-4" beside "pass.tlm": hidden, in the same folder
// (a rename never crosses file systems), and told apart by process and try.
BytePath TemporaryBeside(const BytePath& target, int attempt);

// An output must never be the log itself, also through a link: opening it
// for writing would empty the log before it is read. The error names the
// output.
FileResult RefuseToWriteOverLog(const BytePath& output, const BytePath& log);

}  // namespace kestrovan
