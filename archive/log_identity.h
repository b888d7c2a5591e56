#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "archive/sha256.h"

namespace kestrovan {

// How the archive knows a log again: by what it holds and who received it,
// never by how its path was spelled. The same file under any name, or a copy
// of it, is one log; two different files of one name are two; a log that
// grew since it was imported is the same log (its first bytes are the ones
// imported before). Pure: the archive keeps these three values in `logs`.
//
// `Bytes`: how many bytes of the log were read; `ContentSha256`: the SHA-256
// of those bytes; `HeadSha256`: the SHA-256 of its first kLogHeadBytes bytes
// (of all of it when shorter), the indexed key that finds the logs worth
// comparing. Hashes are 64 lower-case hex digits.
inline constexpr std::uint64_t kLogHeadBytes = 4096;

struct LogIdentity {
  std::uint64_t Bytes = 0;
  std::string ContentSha256;
  std::string HeadSha256;
};

// Reads a log's identity from its bytes as they stream past, and answers
// whether a stored log is the beginning of it.
//
// Matching a stored log S against the log read (R): the same station, and
// S.Bytes <= R's bytes, and the SHA-256 of R's first S.Bytes bytes equals
// S.ContentSha256. The candidates are found by the head: a stored log of at
// least kLogHeadBytes bytes must have R's HeadSha256; a shorter one is
// checked against R's first bytes, which are kept. For a longer one, its
// length is watched (WatchPrefix) once the head is known (HeadComplete),
// before the bytes reach it, so that its prefix hash is taken on the way.
class LogIdentityReader {
 public:
  void Add(std::string_view bytes);
  // Adds `bytes` and, the moment the head is complete, calls `headRead`
  // once, before any byte past the head is added: the candidates are then
  // looked up and their lengths watched in time.
  template <class HeadRead>
  void AddUntilHeadThen(std::string_view bytes, HeadRead headRead) {
    if (!HeadComplete() && !bytes.empty()) {
      const auto take = static_cast<std::size_t>(
          bytes.size() < BytesUntilHead() ? bytes.size() : BytesUntilHead());
      Add(bytes.substr(0, take));
      bytes.remove_prefix(take);
      if (HeadComplete()) headRead();
    }
    Add(bytes);
  }
  std::uint64_t Bytes() const { return bytes_; }
  // The first kLogHeadBytes bytes were read; HeadSha256 is final.
  bool HeadComplete() const { return bytes_ >= kLogHeadBytes; }
  // How many more bytes may be added before the head is complete.
  std::uint64_t BytesUntilHead() const { return HeadComplete() ? 0 : kLogHeadBytes - bytes_; }
  // The hash of the first kLogHeadBytes bytes read (or of all when fewer).
  std::string HeadSha256() const;
  // Takes the hash of the first `length` bytes when the reading passes it.
  void WatchPrefix(std::uint64_t length);
  // The hash of the first `length` bytes, when known: within the head, the
  // whole read, or watched before the reading passed it.
  std::optional<std::string> PrefixSha256(std::uint64_t length) const;
  LogIdentity Identity() const;

 private:
  std::uint64_t bytes_ = 0;
  Sha256 content_;
  std::string head_;  // the first kLogHeadBytes bytes
  std::map<std::uint64_t, std::optional<std::string>> watched_;
};

// True when `stored` is the beginning of (or all of) the log read: the same
// log, perhaps grown since. An empty stored log is the same only as an empty
// log read.
bool IsBeginningOf(const LogIdentity& stored, const LogIdentityReader& read);

}  // namespace kestrovan
