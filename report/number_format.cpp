#include "report/number_format.h"

#include <charconv>

namespace kestrovan {

void AppendGeneral(std::string& out, double value, char decimalSeparator) {
  // to_chars is locale-independent and matches printf's %.15g digit for digit.
  char buffer[64];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
  for (const char* c = buffer; c != result.ptr; ++c) {
    out += *c == 'e' ? 'E' : *c == '.' ? decimalSeparator : *c;
  }
}

std::string FormatGeneral(double value, char decimalSeparator) {
  std::string text;
  AppendGeneral(text, value, decimalSeparator);
  return text;
}

}  // namespace kestrovan
