/*
 * Writes and reads PostgreSQL's COPY binary stream. The Append functions build it in the caller's
 * order: the header, then for each row a RowStart with its field count followed by exactly that
 * many field appends, then the trailer. CopyBinaryRows reads it back one message at a time,
 * keeping the unread bytes of the current message in row_ and remembering whether the header has
 * been skipped.
 */
#include "server/copy_binary.h"

#include <bit>
#include <cstring>

#include "server/pg_connection.h"

namespace kestrovan {

namespace {

// PostgreSQL's epoch, 2000-01-01, in seconds since 1970-01-01.
constexpr std::int64_t kPostgresEpoch = 946684800;

// Writes the value's bytes most significant first whatever the host's byte order: a uint16_t
// 0x1234 gives bytes[0] = 0x12, bytes[1] = 0x34.
template <class Unsigned>
void AppendBigEndian(std::string& out, Unsigned value) {
  char bytes[sizeof value];
  for (std::size_t i = 0; i < sizeof value; ++i) {
    bytes[i] = static_cast<char>(value >> (8 * (sizeof value - 1 - i)));
  }
  out.append(bytes, sizeof bytes);
}

void AppendLength(std::string& out, std::int32_t length) {
  AppendBigEndian(out, static_cast<std::uint32_t>(length));
}

}  // namespace

void AppendCopyBinaryHeader(std::string& out) {
  // The 11-byte signature holds a zero byte, so its length is given rather than taken from the
  // literal.
  out.append("PGCOPY\n\377\r\n\0", 11);
  AppendBigEndian(out, std::uint32_t{0});  // flags: no OIDs
  AppendBigEndian(out, std::uint32_t{0});  // no header extension
}

void AppendCopyBinaryTrailer(std::string& out) {
  // The trailer is a field count of -1, the bytes 0xFF 0xFF.
  AppendBigEndian(out, static_cast<std::uint16_t>(-1));
}

void AppendCopyBinaryRowStart(std::string& out, int fields) {
  AppendBigEndian(out, static_cast<std::uint16_t>(fields));
}

void AppendCopyBinaryNull(std::string& out) {
  AppendLength(out, -1);
}

void AppendCopyBinaryInteger(std::string& out, std::int64_t value) {
  AppendLength(out, 8);
  AppendBigEndian(out, static_cast<std::uint64_t>(value));
}

void AppendCopyBinaryDouble(std::string& out, double value) {
  AppendLength(out, 8);
  // The double's IEEE bits travel as an 8-byte big-endian integer, which is float8's binary form.
  AppendBigEndian(out, std::bit_cast<std::uint64_t>(value));
}

void AppendCopyBinaryText(std::string& out, std::string_view text) {
  AppendLength(out, static_cast<std::int32_t>(text.size()));
  out.append(text);
}

void AppendCopyBinaryTimestamp(std::string& out, UtcSeconds time) {
  // Seconds become microseconds from the 2000 epoch: 2000-01-01 00:00:01 UTC gives 1000000.
  AppendCopyBinaryInteger(out, (time - kPostgresEpoch) * 1000000);
}

namespace {

std::uint64_t BigEndianOf(std::string_view bytes) {
  std::uint64_t value = 0;
  for (const char byte : bytes) value = value << 8 | static_cast<unsigned char>(byte);
  return value;
}

}  // namespace

std::string_view CopyBinaryRows::Take(std::size_t bytes) {
  if (row_.size() < bytes) throw PgError("a row of the server's COPY ends early");
  const std::string_view taken = row_.substr(0, bytes);
  row_.remove_prefix(bytes);
  return taken;
}

bool CopyBinaryRows::Next(std::string_view row) {
  row_ = row;
  if (!headerRead_) {
    Take(11 + 4);  // signature and flags
    const auto extension = static_cast<std::size_t>(BigEndianOf(Take(4)));
    Take(extension);
    headerRead_ = true;
  }
  // The field count; -1 ends the data.
  return static_cast<std::int16_t>(BigEndianOf(Take(2))) != -1;
}

std::optional<std::string_view> CopyBinaryRows::Field() {
  const auto length = static_cast<std::int32_t>(BigEndianOf(Take(4)));
  if (length < 0) return std::nullopt;
  return Take(static_cast<std::size_t>(length));
}

std::optional<std::int64_t> CopyBinaryRows::Integer() {
  const std::optional<std::string_view> field = Field();
  if (!field) return std::nullopt;
  return static_cast<std::int64_t>(BigEndianOf(*field));
}

std::optional<UtcSeconds> CopyBinaryRows::Timestamp() {
  // Truncating division alone would turn -1500000 microseconds into -1 second; the correction
  // makes it -2, so a time 1.5 s before 2000 reads as 23:59:58.
  const std::optional<std::int64_t> micro = Integer();
  if (!micro) return std::nullopt;
  // Rounded down, before 2000 too.
  const std::int64_t seconds = *micro / 1000000 - (*micro % 1000000 < 0 ? 1 : 0);
  return seconds + kPostgresEpoch;
}

}  // namespace kestrovan
