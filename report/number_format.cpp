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

// The digits of a number are made and laid out in registers, as text in a
// 128-bit word (the first character in the lowest byte) stored at once:
// bytes written one by one and read back as words would stall the CPU.
// Only where words are little-endian; elsewhere the library writes them.
constexpr bool kDigitsInWords = std::endian::native == std::endian::little;

// Eight ASCII zeros, and fifteen with a zero byte above them.
constexpr std::uint64_t kEightZeros = 0x3030303030303030;
constexpr UInt128 kFifteenZeros = (static_cast<UInt128>(kEightZeros >> 8) << 64) | kEightZeros;

// The eight digits of n < 10^8, each pass splitting every number in the
// word in two: two of four digits, four of two, eight of one. Inlined, so
// that the two halves of a number are worked on side by side.
[[gnu::always_inline]] inline std::uint64_t EightDigits(std::uint32_t n) {
  std::uint64_t v = (n / 10'000) | (static_cast<std::uint64_t>(n % 10'000) << 32);
  std::uint64_t q = ((v * 10'486) >> 20) & 0x0000'007F'0000'007F;  // / 100 below 10^4
  v = q | ((v - q * 100) << 16);
  q = ((v * 103) >> 10) & 0x000F'000F'000F'000F;  // / 10 below 100
  v = q | ((v - q * 10) << 8);
  return v + kEightZeros;
}

// The 15 digits of n < 10^15, leading zeros included, in bytes 0..14; byte 15 is 0.
[[gnu::always_inline]] inline UInt128 FifteenDigits(std::uint64_t n) {
  const std::uint64_t high = EightDigits(static_cast<std::uint32_t>(n / 100'000'000));
  const std::uint64_t low = EightDigits(static_cast<std::uint32_t>(n % 100'000'000));
  return ((static_cast<UInt128>(low) << 64) | high) >> 8;  // the high part's first digit is 0
}

void Store(char* out, UInt128 text) {
  std::memcpy(out, &text, sizeof text);
}

// How many of the 15 digits end in zeros (the first digit is not 0).
int TrailingZeros(UInt128 digits) {
  const UInt128 marked = digits ^ kFifteenZeros;  // a zero digit is a zero byte; byte 15 is 0
  const auto high = static_cast<std::uint64_t>(marked >> 64);
  const auto low = static_cast<std::uint64_t>(marked);
  const int zeroBytes = high != 0 ? std::countl_zero(high) / 8 : 8 + std::countl_zero(low) / 8;
  return zeroBytes - 1;
}

// How many of the 15 digits are leading zeros, the last never counted (0 is "0").
int LeadingZeros(UInt128 digits) {
  const UInt128 marked = digits ^ kFifteenZeros;
  const auto high = static_cast<std::uint64_t>(marked >> 64);
  const auto low = static_cast<std::uint64_t>(marked);
  const int zeroBytes = low != 0 ? std::countr_zero(low) / 8 : 8 + std::countr_zero(high) / 8;
  return std::min(zeroBytes, kPrecision - 1);
}

// A whole number of at most 15 digits, n < 10^15.
char* WriteWhole(char* out, std::uint64_t n) {
  const UInt128 digits = FifteenDigits(n);
  const int zeros = LeadingZeros(digits);
  Store(out, digits >> (8 * zeros));
  return out + (kPrecision - zeros);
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

// The exponent form of `count` significant digits whose first has the place
// value 10^exponent: "1.5E+20", "1E-05".
char* WriteExponentForm(char* out, const char* digits, int count, int exponent,
                        char decimalSeparator) {
  *out++ = digits[0];
  if (count > 1) {
    *out++ = decimalSeparator;
    std::memcpy(out, digits + 1, static_cast<std::size_t>(count - 1));
    out += count - 1;
  }
  // As C writes it: a sign and at least two digits.
  *out++ = 'E';
  *out++ = exponent < 0 ? '-' : '+';
  const int magnitude = exponent < 0 ? -exponent : exponent;
  if (magnitude >= 100) *out++ = static_cast<char>('0' + magnitude / 100);
  *out++ = static_cast<char>('0' + magnitude / 10 % 10);
  *out++ = static_cast<char>('0' + magnitude % 10);
  return out;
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

// The fixed form of 15 rounded digits (`count` of them significant, the
// rest zeros) whose first has the place value 10^exponent, -4 <= exponent < 15.
// At most 16 bytes are the text; up to 23 are written.
char* WriteFixed(char* out, UInt128 digits, int count, int exponent, char decimalSeparator) {
  if (exponent < 0) {
    std::memcpy(out, "0.000000", 8);
    out[1] = decimalSeparator;
    out += 1 - exponent;  // "0." and the zeros after it
    Store(out, digits);
    return out + count;
  }
  const int whole = exponent + 1;
  // Rounded digits beyond `count` are zeros: a whole number is its digits.
  if (count <= whole) {
    Store(out, digits);
    return out + whole;
  }
  // The separator goes in after `whole` digits (at most 14 here); the
  // fifteen digits and it fill the sixteen bytes.
  const UInt128 wholeDigits = (static_cast<UInt128>(1) << (8 * whole)) - 1;
  Store(out,
        (digits & wholeDigits) |
            (static_cast<UInt128>(static_cast<unsigned char>(decimalSeparator)) << (8 * whole)) |
            ((digits & ~wholeDigits) << 8));
  return out + count + 1;
}

}  // namespace

char* WriteGeneral(char* out, double value, char decimalSeparator) {
  if constexpr (!kDigitsInWords) return WriteRounded(out, value, decimalSeparator);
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
  const UInt128 digits = FifteenDigits(rounded);
  const int count = kPrecision - TrailingZeros(digits);
  if (value < 0) *out++ = '-';
  if (exponent < -4 || exponent >= kPrecision) {
    char text[sizeof digits];
    std::memcpy(text, &digits, sizeof digits);
    return WriteExponentForm(out, text, count, exponent, decimalSeparator);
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
