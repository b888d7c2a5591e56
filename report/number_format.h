#pragma once

#include <cstddef>
#include <string>

namespace kestrovan {

// A value in its general form: rounded to 15 significant digits, no trailing
// zeros, no separator without decimals, exponent form for very large or small
// magnitudes as C's "%.15G" writes them ("1E-05", "1.5E+20"). The decimal
// separator is the caller's (the user's locale for the report, "." for CSV).
std::string FormatGeneral(double value, char decimalSeparator = '.');
// The same, appended to `out` (the report writes millions of them).
void AppendGeneral(std::string& out, double value, char decimalSeparator);

// The longest general form: "-1.23456789012345E-308".
inline constexpr std::size_t kMaxGeneralLength = 22;
// The room WriteGeneral needs: it copies digits in whole words and may write
// beyond the end it returns.
inline constexpr std::size_t kGeneralRoom = 48;
// The same, written at `out`, which has room for kGeneralRoom bytes; returns
// the end of the text.
char* WriteGeneral(char* out, double value, char decimalSeparator);

// The decimal separator of the user's numbers: the C library's answer for
// the locale that LC_ALL, LC_NUMERIC or LANG name, "." when that locale is
// not installed or its separator is not one byte. Both programs ask this one
// function, for the report, the value boxes and the chart alike.
char UserDecimalSeparator();

}  // namespace kestrovan
