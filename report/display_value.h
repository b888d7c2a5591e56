#pragma once

#include <string>

namespace kestrovan {

// A channel's value as the window's value box shows it, by the channel's
// display form: counters, status bytes and raw words as whole numbers
// ("42"), measurements with two decimals ("8.71", never "-0.00"), with
// `decimalSeparator`. Texts about a value (its limits verdict) use it.
std::string FormatDisplayValue(int channel, double value, char decimalSeparator);

// The same followed by the channel's unit as UTF-8, when it has one: "8.71 V".
std::string FormatDisplayValueWithUnit(int channel, double value, char decimalSeparator);

}  // namespace kestrovan
