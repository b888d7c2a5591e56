#include "server/copy_binary.h"

#include <bit>
#include <cstring>

namespace kestrovan {

namespace {

// PostgreSQL's epoch, 2000-01-01, in seconds since 1970-01-01.
constexpr std::int64_t kPostgresEpoch = 946684800;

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
  out.append("PGCOPY\n\377\r\n\0", 11);
  AppendBigEndian(out, std::uint32_t{0});  // flags: no OIDs
  AppendBigEndian(out, std::uint32_t{0});  // no header extension
}

void AppendCopyBinaryTrailer(std::string& out) {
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
  AppendBigEndian(out, std::bit_cast<std::uint64_t>(value));
}

void AppendCopyBinaryText(std::string& out, std::string_view text) {
  AppendLength(out, static_cast<std::int32_t>(text.size()));
  out.append(text);
}

void AppendCopyBinaryTimestamp(std::string& out, UtcSeconds time) {
  AppendCopyBinaryInteger(out, (time - kPostgresEpoch) * 1000000);
}

}  // namespace kestrovan
