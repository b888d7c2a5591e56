#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kestrovan {

// An option's name as given, without a value written after '='
// ("--csv=out.csv" gives "--csv").
std::string_view OptionName(const std::string& arg);

// The value of the option at args[i]: after its '=' (NAME=VALUE), or else the
// next argument (NAME VALUE), which `i` then moves past; "" when missing.
std::string TakeOptionValue(const std::vector<std::string>& args, std::size_t& i);

}  // namespace kestrovan
