#include "report/number_format.h"

#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace kestrovan {

namespace {

__extension__ typedef unsigned __int128 UInt128;

// The report's numbers have at most this many significant digits.
constexpr int kPrecision = 15;
constexpr std::uint64_t kLowest15Digits = 100'000'000'000'000;   // 10^14
constexpr std::uint64_t kAbove15Digits = 1'000'000'000'000'000;  // 10^15

// "00" to "99": digits go out two at a time.
constexpr std::array<char, 200> kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs[static_cast<std::size_t>(2 * i)] = static_cast<char>('0' + i / 10);
    pairs[static_cast<std::size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

// 5^k for the scale factors 10^k = 5^k * 2^k of the exact road.
constexpr int kMaxScale = 20;
constexpr std::array<std::uint64_t, kMaxScale + 1> kPowersOfFive = [] {
  std::array<std::uint64_t, kMaxScale + 1> powers{};
  std::uint64_t p = 1;
  for (auto& power : powers) {
    power = p;
    p *= 5;
  }
  return powers;
}();

void WritePair(char* out, std::uint64_t pair) {
  std::memcpy(out, kDigitPairs.data() + 2 * pair, 2);
}

// The 15 digits of n < 10^15, leading zeros included. Four independent
// groups of up to four digits, so the divisions do not wait on each other.
void WriteFifteenDigits(char* out, std::uint64_t n) {
  const auto high = static_cast<std::uint32_t>(n / 100'000'000);  // 7 digits
  const auto low = static_cast<std::uint32_t>(n % 100'000'000);   // 8 digits
  const std::uint32_t a = high / 10'000, b = high % 10'000;
  const std::uint32_t c = low / 10'000, d = low % 10'000;
  out[0] = static_cast<char>('0' + a / 100);
  WritePair(out + 1, a % 100);
  WritePair(out + 3, b / 100);
  WritePair(out + 5, b % 100);
  WritePair(out + 7, c / 100);
  WritePair(out + 9, c % 100);
  WritePair(out + 11, d / 100);
  WritePair(out + 13, d % 100);
}

char* WriteWithSeparator(char* out, const char* first, const char* last, char decimalSeparator) {
  for (const char* c = first; c != last; ++c) {
    *out++ = *c == 'e' ? 'E' : *c == '.' ? decimalSeparator : *c;
  }
  return out;
}

// The slow road, exact by definition: to_chars matches printf's "%.15G"
// digit for digit and is independent of the C library's locale.
char* WriteRounded(char* out, double value, char decimalSeparator) {
  char buffer[64];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, kPrecision);
  return WriteWithSeparator(out, buffer, result.ptr, decimalSeparator);
}

// `count` significant digits (no trailing zeros) with decimal exponent
// `exponent`, laid out as "%.15G" does.
char* WriteDigits(char* out, const char* digits, int count, int exponent, char decimalSeparator) {
  const auto size = [](int n) { return static_cast<std::size_t>(n); };
  if (exponent < -4 || exponent >= kPrecision) {
    *out++ = digits[0];
    if (count > 1) {
      *out++ = decimalSeparator;
      std::memcpy(out, digits + 1, size(count - 1));
      out += count - 1;
    }
    // As C writes it: a sign and at least two digits.
    *out++ = 'E';
    *out++ = exponent < 0 ? '-' : '+';
    const int magnitude = exponent < 0 ? -exponent : exponent;
    if (magnitude >= 100) *out++ = static_cast<char>('0' + magnitude / 100);
    WritePair(out, static_cast<std::uint64_t>(magnitude % 100));
    return out + 2;
  }
  if (exponent < 0) {
    *out++ = '0';
    *out++ = decimalSeparator;
    std::memset(out, '0', size(-exponent - 1));
    out += -exponent - 1;
    std::memcpy(out, digits, size(count));
    return out + count;
  }
  const int whole = exponent + 1;
  if (count <= whole) {
    std::memcpy(out, digits, size(count));
    out += count;
    std::memset(out, '0', size(whole - count));
    return out + (whole - count);
  }
  std::memcpy(out, digits, size(whole));
  out += whole;
  *out++ = decimalSeparator;
  std::memcpy(out, digits + whole, size(count - whole));
  return out + (count - whole);
}

// Exact powers of ten from 10^-6 to 10^16 (those below 1 are the nearest doubles).
constexpr int kLowestPowerOfTen = -6;
constexpr std::array<double, 23> kPowersOfTen = {1e-6, 1e-5, 1e-4, 1e-3, 1e-2, 1e-1, 1e0, 1e1,
                                                 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8, 1e9,
                                                 1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16};

// Rounds `magnitude` (a positive normal double) to 15 significant digits,
// exactly as printf does, with integer arithmetic: the double is m * 2^e, so
// m * 2^e * 10^k = m * 5^k * 2^(e + k) is a 128-bit integer shifted by a
// power of two, and the shifted-out bits say how to round (ties to even).
// Returns false when the magnitude is outside the scales this covers.
bool RoundToFifteenDigits(double magnitude, std::uint64_t& digits, int& exponent) {
  const auto bits = std::bit_cast<std::uint64_t>(magnitude);
  const int biased = static_cast<int>(bits >> 52);
  const std::uint64_t mantissa = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
  const int binaryExponent = biased - 1075;  // magnitude = mantissa * 2^binaryExponent
  // floor(log10(2^(biased - 1023))) is the decimal exponent or one less;
  // the next power of ten tells which.
  int decimal = ((biased - 1023) * 78913) >> 18;
  const int next = decimal + 1 - kLowestPowerOfTen;
  if (next < 0 || next >= static_cast<int>(kPowersOfTen.size())) return false;
  decimal += magnitude >= kPowersOfTen[static_cast<std::size_t>(next)] ? 1 : 0;
  // Below 1 the powers are not exact, so the digits have the last word.
  for (int attempt = 0; attempt < 2; ++attempt) {
    const int scale = kPrecision - 1 - decimal;  // times 10^scale gives 15 digits
    if (scale < 0 || scale > kMaxScale) return false;
    const UInt128 scaled =
        static_cast<UInt128>(mantissa) * kPowersOfFive[static_cast<std::size_t>(scale)];
    const int shift = -(binaryExponent + scale);
    // Within the scales taken, the product is always shifted right.
    if (shift <= 0 || shift >= 100) return false;
    const UInt128 quotient = scaled >> shift;
    if (quotient >= kAbove15Digits) {
      ++decimal;
      continue;
    }
    if (quotient < kLowest15Digits) {
      --decimal;
      continue;
    }
    std::uint64_t whole = static_cast<std::uint64_t>(quotient);
    const UInt128 one = static_cast<UInt128>(1) << shift;
    const UInt128 rest = scaled & (one - 1);
    const UInt128 half = one >> 1;
    // Rounding up or not is a coin toss: no branch.
    whole += static_cast<std::uint64_t>((rest > half) | ((rest == half) & ((whole & 1) != 0)));
    if (whole == kAbove15Digits) {  // 999...9 rounds to 1 of the next power
      whole = kLowest15Digits;
      ++decimal;
    }
    digits = whole;
    exponent = decimal;
    return true;
  }
  return false;
}

// How many of the 15 digits are trailing zeros (at most 14: the first digit
// is never 0). Eight digits at a time, as one word.
int TrailingZeros(const char* digits) {
  if constexpr (std::endian::native == std::endian::little) {
    // Both halves are looked at, and the answer picked without a branch.
    constexpr std::uint64_t kZeros = 0x3030303030303030;
    std::uint64_t last;  // digits 7..14, digit 14 in the high byte
    std::memcpy(&last, digits + 7, 8);
    last ^= kZeros;
    std::uint64_t first;  // digits 0..7; digit 7 is counted in both
    std::memcpy(&first, digits, 8);
    first ^= kZeros;
    const int inLast = std::countl_zero(last) / 8;  // 8 when all are zeros
    const int inFirst = std::countl_zero(first) / 8;
    return inLast + (last == 0 ? inFirst - 1 : 0);
  } else {
    int zeros = 0;
    while (zeros < kPrecision - 1 && digits[kPrecision - 1 - zeros] == '0') ++zeros;
    return zeros;
  }
}

// How many of the 15 digits are leading zeros, the last never counted (0 is "0").
int LeadingZeros(const char* digits) {
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t kZeros = 0x3030303030303030;
    std::uint64_t first;  // digits 0..7, digit 0 in the low byte
    std::memcpy(&first, digits, 8);
    first ^= kZeros;
    std::uint64_t last;  // digits 7..14; digit 7 is counted in both
    std::memcpy(&last, digits + 7, 8);
    last ^= kZeros;
    const int inFirst = std::countr_zero(first) / 8;  // 8 when all are zeros
    const int inLast = std::countr_zero(last) / 8;
    return std::min(inFirst + (first == 0 ? inLast - 1 : 0), kPrecision - 1);
  } else {
    int zeros = 0;
    while (zeros < kPrecision - 1 && digits[zeros] == '0') ++zeros;
    return zeros;
  }
}

// A whole number of at most 15 digits, n < 10^15.
char* WriteWhole(char* out, std::uint64_t n) {
  char digits[32];
  WriteFifteenDigits(digits, n);
  const int zeros = LeadingZeros(digits);
  std::memcpy(out, digits + zeros, 16);
  return out + (kPrecision - zeros);
}

// The fixed form of 15 rounded digits (`count` of them significant) whose
// first has the place value 10^exponent, -4 <= exponent < 15. Whole pieces
// of 16 bytes are copied whatever their length: `digits` has 32 bytes, and
// the caller's room is kGeneralRoom.
char* WriteFixed(char* out, const char* digits, int count, int exponent, char decimalSeparator) {
  if (exponent < 0) {
    std::memcpy(out, "0.0000", 6);
    out[1] = decimalSeparator;
    out += 1 - exponent;  // "0." and the zeros after it
    std::memcpy(out, digits, 16);
    return out + count;
  }
  const int whole = exponent + 1;
  std::memcpy(out, digits, 16);
  // Rounded digits beyond `count` are zeros: a whole number is its digits.
  if (count <= whole) return out + whole;
  out[whole] = decimalSeparator;
  std::memcpy(out + whole + 1, digits + whole, 16);
  return out + count + 1;
}

}  // namespace

char* WriteGeneral(char* out, double value, char decimalSeparator) {
  const double magnitude = std::fabs(value);
  // Whole numbers of up to 15 digits (counters, raw words) are their digits.
  if (magnitude < 1e15 && value == static_cast<double>(static_cast<std::int64_t>(value)) &&
      !(value == 0 && std::signbit(value))) {
    if (value < 0) *out++ = '-';
    return WriteWhole(out, static_cast<std::uint64_t>(magnitude));
  }
  // The scales the report's values have; subnormals, infinities, NaN and the
  // far ends of the range take the library's road.
  std::uint64_t rounded = 0;
  int exponent = 0;
  if (!(magnitude >= 1e-5 && magnitude < 1e15) ||
      !RoundToFifteenDigits(magnitude, rounded, exponent)) {
    return WriteRounded(out, value, decimalSeparator);
  }
  char digits[32];
  WriteFifteenDigits(digits, rounded);
  std::memset(digits + kPrecision, '0', sizeof digits - kPrecision);
  const int count = kPrecision - TrailingZeros(digits);
  if (value < 0) *out++ = '-';
  if (exponent < -4 || exponent >= kPrecision) {
    return WriteDigits(out, digits, count, exponent, decimalSeparator);
  }
  return WriteFixed(out, digits, count, exponent, decimalSeparator);
}

void AppendGeneral(std::string& out, double value, char decimalSeparator) {
  char buffer[kGeneralRoom];
  out.append(buffer, WriteGeneral(buffer, value, decimalSeparator));
}

char UserDecimalSeparator() {
  // A locale object of its own, so the program's C locale stays as it is.
  const locale_t user = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
  if (user == static_cast<locale_t>(nullptr)) return '.';
  const char* point = nl_langinfo_l(RADIXCHAR, user);
  const char separator = point != nullptr && std::strlen(point) == 1 ? point[0] : '.';
  freelocale(user);
  return separator;
}

std::string FormatGeneral(double value, char decimalSeparator) {
  std::string text;
  AppendGeneral(text, value, decimalSeparator);
  return text;
}

}  // namespace kestrovan
