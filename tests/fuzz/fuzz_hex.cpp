// Fuzz target: hex conversion against the digit-by-digit definition.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "decoder/hex.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kestrovan;
  const std::string text(reinterpret_cast<const char*>(data), size);

  std::uint64_t expected = 0;
  // Non-hex characters add a zero digit, so "1G" gives 1*16+0 = 16. Past 16 characters the uint64
  // wraps, which does no harm because only inputs of up to 12 characters are compared.
  for (char c : text) {
    int digit = 0;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    expected = expected * 16 + static_cast<std::uint64_t>(digit);
  }
  const std::int32_t value = HexToLong(text);
  if (size > 12 && value != 0) std::abort();
  // Only the low 32 bits are compared, so a result read as negative still matches: "FFFFFFFF"
  // expects 4294967295, and a value of -1 has the same bits.
  if (size <= 12 && static_cast<std::uint32_t>(value) != static_cast<std::uint32_t>(expected)) {
    std::abort();
  }

  // Positions taken from the input itself, beyond the end included.
  for (std::size_t i = 0; i + 1 < size && i < 8; i += 2) {
    // Read as signed bytes, the positions run from -128 to 127, so negative ones are tried as
    // well.
    const int p1 = static_cast<std::int8_t>(data[i]), p2 = static_cast<std::int8_t>(data[i + 1]);
    const std::string field = HexField(text, p1, p2);
    if (field.size() > 4) std::abort();
  }
  return 0;
}
