#pragma once

#include <string>

namespace kestrovan {

// A value in its general form: rounded to 15 significant digits, no trailing
// zeros, no separator without decimals, exponent form for very large or small
// magnitudes as C's "%.15G" writes them ("1E-05", "1.5E+20"). The decimal
// separator is the caller's (the user's locale).
std::string FormatGeneral(double value, char decimalSeparator = '.');
// The same, appended to `out` (the report writes millions of them).
void AppendGeneral(std::string& out, double value, char decimalSeparator);

}  // namespace kestrovan
