#include "report/number_format.h"

#include <langinfo.h>
#include <locale.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace kestrovan {

namespace {

// The report's numbers have at most this many significant digits.
constexpr int kPrecision = 15;

void AppendWithSeparator(std::string& out, const char* first, const char* last,
                         char decimalSeparator) {
  for (const char* c = first; c != last; ++c) {
    out += *c == 'e' ? 'E' : *c == '.' ? decimalSeparator : *c;
  }
}

// The slow road, exact by definition: to_chars matches printf's "%.15G"
// digit for digit and is independent of the C library's locale.
void AppendRounded(std::string& out, double value, char decimalSeparator) {
  char buffer[64];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, kPrecision);
  AppendWithSeparator(out, buffer, result.ptr, decimalSeparator);
}

}  // namespace

void AppendGeneral(std::string& out, double value, char decimalSeparator) {
  // Whole numbers of up to 15 digits (counters, raw words) are their digits.
  if (value == std::trunc(value) && std::fabs(value) < 1e15 &&
      !(value == 0 && std::signbit(value))) {
    char buffer[24];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, static_cast<std::int64_t>(value));
    out.append(buffer, result.ptr);
    return;
  }
  // Subnormal doubles hold fewer digits than 15, so their shortest form may
  // be shorter than their rounded one.
  if (!std::isnormal(value)) {
    AppendRounded(out, value, decimalSeparator);
    return;
  }
  // The shortest digits that read back to the same double. When there are at
  // most 15 of them, rounding to 15 significant digits gives the same digits
  // (any 15-digit decimal survives the way through a double and back). With
  // 16 or 17, rounding them gives what rounding the double gives: a rounding
  // midpoint between the double and its shortest digits would itself be a
  // shorter or nearer form. Only a shortest form that is such a midpoint
  // (16 digits ending in 5) needs the exact, slow road.
  char buffer[64];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  const char* p = buffer;
  const bool negative = *p == '-';
  if (negative) ++p;
  char digits[32];
  int count = 0;
  for (; p != result.ptr && *p != 'e'; ++p) {
    if (*p != '.') digits[count++] = *p;
  }
  if (count == kPrecision + 1 && digits[kPrecision] == '5') {
    AppendRounded(out, value, decimalSeparator);
    return;
  }
  int exponent = 0;
  std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), result.ptr, exponent);
  if (count > kPrecision) {
    const bool roundUp = digits[kPrecision] >= '5';
    count = kPrecision;
    if (roundUp) {
      int i = count - 1;
      while (i >= 0 && digits[i] == '9') --i;
      if (i < 0) {  // 999...9 becomes 1 with the next power of ten
        digits[0] = '1';
        count = 1;
        ++exponent;
      } else {
        ++digits[i];
        count = i + 1;
      }
    }
    while (count > 1 && digits[count - 1] == '0') --count;
  }

  if (negative) out += '-';
  if (exponent < -4 || exponent >= kPrecision) {
    out += digits[0];
    if (count > 1) {
      out += decimalSeparator;
      out.append(digits + 1, static_cast<std::size_t>(count - 1));
    }
    // As C writes it: a sign and at least two digits.
    out += 'E';
    out += exponent < 0 ? '-' : '+';
    const int magnitude = exponent < 0 ? -exponent : exponent;
    if (magnitude < 10) out += '0';
    char expDigits[8];
    out.append(expDigits, std::to_chars(expDigits, expDigits + sizeof expDigits, magnitude).ptr);
    return;
  }
  if (exponent < 0) {
    out += '0';
    out += decimalSeparator;
    out.append(static_cast<std::size_t>(-exponent - 1), '0');
    out.append(digits, static_cast<std::size_t>(count));
    return;
  }
  const int whole = exponent + 1;
  if (count <= whole) {
    out.append(digits, static_cast<std::size_t>(count));
    out.append(static_cast<std::size_t>(whole - count), '0');
    return;
  }
  out.append(digits, static_cast<std::size_t>(whole));
  out += decimalSeparator;
  out.append(digits + whole, static_cast<std::size_t>(count - whole));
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
