#pragma once

#include <optional>
#include <string>
#include <utility>

namespace kestrovan {

// A file path as the operating system's bytes. File names on Linux need not
// be UTF-8, so a path goes unchanged from the command line or the Open dialog
// to open(); only what is shown to the user is converted.
class BytePath {
 public:
  BytePath() = default;
  explicit BytePath(std::string bytes) : bytes_(std::move(bytes)) {}

  const std::string& Bytes() const { return bytes_; }
  const char* CStr() const { return bytes_.c_str(); }
  bool Empty() const { return bytes_.empty(); }
  // "-" names standard input or output on the batch decoder's command line.
  bool IsStandardStream() const { return bytes_ == "-"; }

  friend bool operator==(const BytePath&, const BytePath&) = default;

 private:
  std::string bytes_;
};

// True when both paths name one existing file, also through a link.
bool IsSameFile(const BytePath& a, const BytePath& b);

// The path a chain of symbolic links at `path` ends in, also when its last
// target does not exist yet (writing there creates it); `path` itself when it
// is no link.
BytePath ResolveLinks(const BytePath& path);

// Why a file could not be read or written: the file and the system's reason.
struct FileError {
  BytePath Path;
  std::string Reason;  // e.g. "No such file or directory"

  // "PATH: reason", the form every message of the programs uses.
  std::string Text() const { return Path.Bytes() + ": " + Reason; }
};

// Success, or the error that stopped an operation on a file.
using FileResult = std::optional<FileError>;

}  // namespace kestrovan
