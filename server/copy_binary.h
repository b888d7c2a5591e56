#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "decoder/utc_time.h"

namespace kestrovan {

// PostgreSQL's COPY binary form: a signature, then each row as its number
// of fields and each field as its length in bytes (-1 for NULL) and its
// value in the type's binary form, every number big-endian; then -1 as the
// last row's count. The server reads numbers as they are, where the text
// form has it parse every double's digits: a third of a log's COPY.

void AppendCopyBinaryHeader(std::string& out);
void AppendCopyBinaryTrailer(std::string& out);
void AppendCopyBinaryRowStart(std::string& out, int fields);
void AppendCopyBinaryNull(std::string& out);
// bigint
void AppendCopyBinaryInteger(std::string& out, std::int64_t value);
// double precision
void AppendCopyBinaryDouble(std::string& out, double value);
// text (UTF-8, as the connection's encoding is)
void AppendCopyBinaryText(std::string& out, std::string_view text);
// timestamptz: microseconds since 2000-01-01 00:00:00 UTC.
void AppendCopyBinaryTimestamp(std::string& out, UtcSeconds time);

// The rows of a COPY ... TO STDOUT (FORMAT binary), one message at a time:
// Next(row) takes a message (skipping the header in the first) and says
// whether it holds a row (not the trailer); the fields are then read in
// their order. A row shorter than its fields say throws PgError.
class CopyBinaryRows {
 public:
  bool Next(std::string_view row);
  // bigint; nothing for NULL.
  std::optional<std::int64_t> Integer();
  // timestamptz to the second (rounded down, as the file's times are);
  // nothing for NULL.
  std::optional<UtcSeconds> Timestamp();

 private:
  std::string_view Take(std::size_t bytes);
  std::optional<std::string_view> Field();

  bool headerRead_ = false;
  std::string_view row_;
};

}  // namespace kestrovan
