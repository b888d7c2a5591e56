#include "report/number_format.h"

#include <charconv>

namespace kestrovan {

std::string FormatGeneral(double value, char decimalSeparator) {
  // to_chars is locale-independent and matches printf's %.15g digit for digit.
  char buffer[64];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
  std::string text(buffer, result.ptr);
  for (char& c : text) {
    if (c == 'e')
      c = 'E';
    else if (c == '.')
      c = decimalSeparator;
  }
  return text;
}

}  // namespace kestrovan
