/*
 * Streams a log's bytes into one running SHA-256 and keeps the first kLogHeadBytes bytes as they
 * are. It also records the running digest at each watched length as the stream crosses it.
 */
#include "archive/log_identity.h"

#include <algorithm>

namespace kestrovan {

void LogIdentityReader::Add(std::string_view bytes) {
  if (head_.size() < kLogHeadBytes) {
    head_.append(bytes.substr(0, kLogHeadBytes - head_.size()));
  }
  // Feed up to each watched length, take its hash there, go on.
  auto watch = watched_.upper_bound(bytes_);
  while (!bytes.empty()) {
    const std::uint64_t stop = watch == watched_.end()
                                   ? bytes_ + bytes.size()
                                   : std::min(watch->first, bytes_ + bytes.size());
    const auto take = static_cast<std::size_t>(stop - bytes_);
    content_.Add(bytes.substr(0, take));
    bytes.remove_prefix(take);
    bytes_ = stop;
    if (watch != watched_.end() && watch->first == bytes_) {
      watch->second = content_.HexDigest();
      ++watch;
    }
  }
}

std::string LogIdentityReader::HeadSha256() const {
  return Sha256Hex(head_);
}

void LogIdentityReader::WatchPrefix(std::uint64_t length) {
  // A length already passed can no longer be caught, so it is not watched.
  if (length > bytes_) watched_.emplace(length, std::nullopt);
}

std::optional<std::string> LogIdentityReader::PrefixSha256(std::uint64_t length) const {
  if (length == bytes_) return content_.HexDigest();
  // A length within the kept head is hashed from the head directly.
  if (length <= head_.size()) return Sha256Hex(std::string_view(head_).substr(0, length));
  const auto watch = watched_.find(length);
  if (watch == watched_.end()) return std::nullopt;
  return watch->second;
}

LogIdentity LogIdentityReader::Identity() const {
  return {bytes_, content_.HexDigest(), HeadSha256()};
}

bool IsBeginningOf(const LogIdentity& stored, const LogIdentityReader& read) {
  if (stored.Bytes > read.Bytes()) return false;
  const std::optional<std::string> prefix = read.PrefixSha256(stored.Bytes);
  return prefix && *prefix == stored.ContentSha256;
}

}  // namespace kestrovan
